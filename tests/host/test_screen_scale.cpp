// The scale a form is drawn at, chosen from the screen's size and density.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "host/ui/ScreenScale.h"

namespace cs::test {
namespace {

using host::chooseFormScale;
using host::ScaledForm;
using host::ScreenFacts;

// The change-password form: 537 by 296, fields 34 high, and the compact
// touch keyboard that must find room beside or below it.
const ScaledForm kForm{{537, 296}, 34, {536, 290}};

TEST(FormScale, ChosenFromTheScreen) {
    const struct {
        const char* what;
        ScreenFacts screen;
        std::optional<double> configured;
        double expected;
    } cases[] = {
        {"800x600: the design's size, the keyboard fits below", {{800, 600}, 96}, {}, 1.0},
        {"1024x768: fingertip fields", {{1024, 768}, 96}, {}, 1.25},
        {"1280x1024", {{1280, 1024}, 96}, {}, 1.25},
        {"1366x768 panel: half the width", {{1366, 768}, 96}, {}, 1.5},
        {"1920x1080", {{1920, 1080}, 96}, {}, 2.0},
        {"1920x1080 on 15.6 inches (141 dpi)", {{1920, 1080}, 141}, {}, 2.0},
        {"1024x768 at 300 dpi: as large as leaves the keyboard room", {{1024, 768}, 300}, {}, 1.5},
        {"640x480: too small for the design, kept at it", {{640, 480}, 96}, {}, 1.0},
        {"no screen known", {{0, 0}, 0}, {}, 1.0},
        {"configured", {{1920, 1080}, 96}, 1.5, 1.5},
        {"configured beyond reason", {{1920, 1080}, 96}, 10.0, 4.0},
        {"configured smaller", {{800, 600}, 96}, 0.1, 0.5},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(chooseFormScale(c.screen, kForm, c.configured), c.expected) << c.what;
    }
}

// Whatever the screen, an automatic choice above the design's size keeps the
// promises it was made for: fingertip targets, the form on the screen, room
// for the keyboard.
TEST(FormScale, AutomaticChoiceKeepsTargetsAndRoom) {
    for (const int w : {800, 1024, 1280, 1366, 1600, 1920, 2560, 3840}) {
        for (const int h : {600, 768, 1024, 1080, 1440, 2160}) {
            for (const double dpi : {72.0, 96.0, 120.0, 141.0, 200.0}) {
                const ScreenFacts screen{{w, h}, dpi};
                const double k = chooseFormScale(screen, kForm, std::nullopt);
                SCOPED_TRACE(testing::Message() << w << "x" << h << " at " << dpi << " dpi: " << k);
                EXPECT_NE(std::find(std::begin(host::kScaleSteps), std::end(host::kScaleSteps), k),
                          std::end(host::kScaleSteps));
                const auto fits = [&](double f) {
                    const double formW = 537 * f, formH = 296 * f;
                    return formW <= 0.9 * w && formH <= 0.9 * h &&
                           (formH + 6 + kForm.keyboard.height() <= h ||
                            formW + 6 + kForm.keyboard.width() <= w);
                };
                if (k > 1.0) {
                    EXPECT_TRUE(fits(k));
                }
                // 9 mm at the screen's density, unless the next step would not fit.
                const auto* next =
                    std::upper_bound(std::begin(host::kScaleSteps), std::end(host::kScaleSteps), k);
                if (next != std::end(host::kScaleSteps) && fits(*next)) {
                    EXPECT_GE(host::scaled(34, k), 9.0 / 25.4 * dpi - 0.5);
                }
            }
        }
    }
}

}  // namespace
}  // namespace cs::test
