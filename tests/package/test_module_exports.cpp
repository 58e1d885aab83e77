// The module's export table, read from the file and through the loader:
// every entry of its interface resolves with dlsym, nothing else is
// exported, the package information names what the module requires, and
// the class data, the version record and the clip are what they say.
#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "tests/package/ElfFile.h"
#include "tools/alterar-senha/ModuleHost.h"

namespace cs::test {
namespace {

// The interface, by family. C++ names as the demangler writes them.
const std::vector<std::string> kPackageControl = {"Initialize", "Finalize", "GetPackageInfoTable"};
// The dialog's entry appears twice: once under its plain name, and once under its unit-qualified
// name.
const std::vector<std::string> kDialogEntry = {"CriaAlterarSenha", "Cli_rev00015.CriaAlterarSenha"};
// An operator's password situation, with C linkage for a host at log-in.
const std::vector<std::string> kSituation = {"getSituacaoSenha"};
// This is the exact spelling the demangler gives for a const std::string reference under the
// __cxx11 ABI. The signatures below must match demangle's output character for character.
const std::string kStr =
    "std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> > const&";
// This is how the demangler spells std::string_view, default traits included.
const std::string kView = "std::basic_string_view<char, std::char_traits<char> >";
// Demangled function names carry their parameter lists. Changing a parameter type here or in the
// module changes the name, and EveryEntryOfTheInterfaceResolves then fails.
const std::vector<std::string> kServiceFunctions = {
    "cs::service::getValOperador(QString const&, QString const&)",
    "cs::service::getControlSenha(QString const&)",
    "cs::service::getControleSenha(" + kStr + ", " + kStr + ")",
    "cs::service::getControleSenhaGrupoPrincipal(" + kStr + ")",
    "cs::service::setSenhaOperador(QString const&, QString const&, QString const&, QString "
    "const&, double, double)",
    "cs::service::setBloqueiaSenha(QString const&)",
};
const std::vector<std::string> kDataModuleMethods = {
    "cs::service::TrdmControleSenha::adcControleSenhaBeforeConnect(cs::store::Connection&)",
    "cs::service::TrdmControleSenha::adcControleSenhaAfterConnect(cs::store::Connection&)",
    "cs::service::TrdmControleSenha::MtsDataModuleActivate()",
    "cs::service::TrdmControleSenha::MtsDataModuleDeactivate()",
    "cs::service::TrdmControleSenha::StartTrans()",
    "cs::service::TrdmControleSenha::CommitTrans()",
    "cs::service::TrdmControleSenha::RollbackTrans()",
    "cs::service::TrdmControleSenha::Ver_Mask(" + kView + ", " + kView + ")",
    "cs::service::TrdmControleSenha::Valida_Caracter(" + kView + ", " + kView + ")",
    "cs::service::TrdmControleSenha::Tamanho_Senha(" + kView + ")",
};
const std::vector<std::string> kDialogMethods = {
    "cs::dialog::TfrmAlterarSenha::InicializaForm(cs::Variant const*, int)",
    "cs::dialog::TfrmAlterarSenha::FormCreate()",
    "cs::dialog::TfrmAlterarSenha::FormActivate()",
    "cs::dialog::TfrmAlterarSenha::mudaCor()",
    "cs::dialog::TfrmAlterarSenha::VoltaCor()",
    "cs::dialog::TfrmAlterarSenha::FormKeyDown(unsigned short&, unsigned int)",
    "cs::dialog::TfrmAlterarSenha::FormKeyPress(char&)",
    "cs::dialog::TfrmAlterarSenha::bldTecladoAlfaClick()",
    "cs::dialog::TfrmAlterarSenha::sbtSenhaClick()",
    "cs::dialog::TfrmAlterarSenha::sbtSairClick()",
    "cs::dialog::TfrmAlterarSenha::sbtEnterClick()",
    "cs::dialog::TfrmAlterarSenha::bldEnterClick()",
    "cs::dialog::TfrmAlterarSenha::MD5(" + kStr + ")",
};
// These are objects, so their demangled names have no parameter list.
const std::vector<std::string> kGlobals = {"cs::service::rdmControleSenha",
                                           "cs::dialog::frmAlterarSenha"};
// These names are not mangled, so demangle returns them unchanged and they compare as written.
const std::vector<std::string> kUnitEntries = {
    "Srv_rev00015.Initialization", "Srv_rev00015.Finalization",   "Cli_rev00015.Initialization",
    "Cli_rev00015.Finalization",   "Pkg_rev00015.Initialization", "Pkg_rev00015.Finalization"};
// These are the demangler's spellings of the type information, type name, virtual table and
// meta-object symbols.
const std::string kRdmTypeInfo = "typeinfo for cs::service::TrdmControleSenha";
const std::string kRdmTypeName = "typeinfo name for cs::service::TrdmControleSenha";
const std::string kFormTypeInfo = "typeinfo for cs::dialog::TfrmAlterarSenha";
const std::string kFormTypeName = "typeinfo name for cs::dialog::TfrmAlterarSenha";
const std::string kFormVtable = "vtable for cs::dialog::TfrmAlterarSenha";
const std::string kFormMetaObject = "cs::dialog::TfrmAlterarSenha::staticMetaObject";
const std::vector<std::string> kClassData = {kRdmTypeInfo,  kRdmTypeName, kFormTypeInfo,
                                             kFormTypeName, kFormVtable,  kFormMetaObject};

// Joins every family into one list, in the order given, and keeps duplicates. Both the resolve
// test and the nothing-else test take this list as the whole interface.
std::vector<std::string> interface() {
    std::vector<std::string> all;
    // Iterates over pointers so the vectors are not copied, only their elements.
    for (const auto* family :
         {&kPackageControl, &kDialogEntry, &kSituation, &kServiceFunctions, &kDataModuleMethods,
          &kDialogMethods, &kGlobals, &kUnitEntries, &kClassData}) {
        all.insert(all.end(), family->begin(), family->end());
    }
    return all;
}

// Reads the dynamic table once per suite into the static elf, which every TEST_F here uses after
// SetUpTestSuite has filled it.
class ModuleExports : public ::testing::Test {
protected:
    static void SetUpTestSuite() { elf = new ElfDynamic(readElfDynamic(CS_MODULE_PATH)); }
    static void TearDownTestSuite() {
        delete elf;
        elf = nullptr;
    }
    // Demangled name -> the name in the file.
    static std::map<std::string, std::string> exported() {
        std::map<std::string, std::string> out;
        for (const std::string& s : elf->definedSymbols) out[demangle(s)] = s;
        return out;
    }
    // An exported object by its demangled name, through the loader.
    static const void* object(const ModuleHost& module, const std::string& name) {
        const auto names = exported();
        const auto it = names.find(name);
        return it == names.end() ? nullptr : module.symbol(it->second.c_str());
    }
    static ElfDynamic* elf;
};
ElfDynamic* ModuleExports::elf = nullptr;

// The ASSERT stops at the first name missing from the file. A name that is listed but not found by
// the loader is reported without stopping.
TEST_F(ModuleExports, EveryEntryOfTheInterfaceResolves) {
    const auto names = exported();
    ModuleHost module(CS_MODULE_PATH);
    for (const std::string& name : interface()) {
        const auto it = names.find(name);
        ASSERT_NE(it, names.end()) << "not exported: " << name;
        EXPECT_NE(module.symbol(it->second.c_str()), nullptr) << "dlsym finds no " << name;
    }
}

// The set difference shows every exported name lies in the interface, and the previous test shows
// the reverse. The count check then also fails if two file names demangle to one interface entry.
TEST_F(ModuleExports, NothingElseIsExported) {
    std::set<std::string> extra;
    for (const auto& [name, raw] : exported()) extra.insert(name);
    for (const std::string& name : interface()) extra.erase(name);
    EXPECT_TRUE(extra.empty()) << "also exported: " << *extra.begin();
    EXPECT_EQ(elf->definedSymbols.size(), interface().size());
}

TEST_F(ModuleExports, PackageInfoListsRequiredPackagesAndUnitsInOrder) {
    ModuleHost module(CS_MODULE_PATH);
    const CsPackageInfo& info = module.packageInfo();
    // Copies count entries into strings, so the comparisons are by text and by order.
    const std::vector<std::string> required(info.requiredPackages,
                                            info.requiredPackages + info.requiredCount);
    const std::vector<std::string> units(info.containedUnits, info.containedUnits + info.unitCount);
    EXPECT_EQ(required, (std::vector<std::string>{"Pkg_Gpe00002", "_dll"}));
    EXPECT_EQ(units, (std::vector<std::string>{"Pkg_rev00015", "Srv_rev00015", "crtbeginS",
                                               "Cli_rev00015"}));
    // The required packages are the libraries the loader brings with it.
    for (const std::string& p : required) {
        // Each required package must be a DT_NEEDED library under its name plus ".so", for example
        // "_dll" becoming "_dll.so".
        EXPECT_NE(std::find(elf->needed.begin(), elf->needed.end(), p + ".so"), elf->needed.end())
            << p;
    }
}

// The exported class data is what a host's dynamic_cast and qobject_cast
// need: the type information of the two classes, the form's tied to its
// virtual table and to QDialog, and its meta-object.
TEST_F(ModuleExports, ClassDataDescribesTheClasses) {
    ModuleHost module(CS_MODULE_PATH);
    const auto* rdm = static_cast<const std::type_info*>(object(module, kRdmTypeInfo));
    const auto* form = static_cast<const std::type_info*>(object(module, kFormTypeInfo));
    const auto* meta = static_cast<const QMetaObject*>(object(module, kFormMetaObject));
    const auto* vtable = static_cast<const void* const*>(object(module, kFormVtable));
    ASSERT_TRUE(rdm != nullptr && form != nullptr && meta != nullptr && vtable != nullptr);

    // This is the Itanium mangled name: a nested name made of length-prefixed parts, 2 "cs", 7
    // "service" and 17 "TrdmControleSenha".
    EXPECT_STREQ(rdm->name(), "N2cs7service17TrdmControleSenhaE");
    // Pointer equality, not text equality: name() must return the exported type-name object
    // itself.
    EXPECT_EQ(rdm->name(), object(module, kRdmTypeName));
    // The dynamic type of a type_info object tells its kind. __class_type_info is used for a class
    // with no base.
    EXPECT_EQ(typeid(*rdm), typeid(abi::__class_type_info)) << "a class with no base";

    EXPECT_STREQ(form->name(), "N2cs6dialog16TfrmAlterarSenhaE");
    EXPECT_EQ(form->name(), object(module, kFormTypeName));
    // __si_class_type_info describes a class with one public non-virtual base. Its __base_type is
    // that base's type information, named "7QDialog".
    const auto* derived = dynamic_cast<const abi::__si_class_type_info*>(form);
    ASSERT_NE(derived, nullptr);
    EXPECT_STREQ(derived->__base_type->name(), "7QDialog");
    // The virtual table: the offset to the top, then the type information.
    EXPECT_EQ(vtable[0], nullptr);
    EXPECT_EQ(vtable[1], form);

    EXPECT_STREQ(meta->className(), "cs::dialog::TfrmAlterarSenha");
    ASSERT_NE(meta->superClass(), nullptr);
    EXPECT_STREQ(meta->superClass()->className(), "QDialog");
}

// The version record: a packaging-metadata note in a segment the loader
// maps, naming the project, its version and the module.
TEST_F(ModuleExports, VersionRecord) {
    std::vector<ElfNote> records;
    for (const ElfNote& n : readElfLoadedNotes(CS_MODULE_PATH)) {
        if (n.owner == "FDO" && n.type == 0xcafe1a7e) records.push_back(n);
    }
    ASSERT_EQ(records.size(), 1u);
    const std::string& text = records[0].descriptor;
    ASSERT_FALSE(text.empty());
    // The descriptor ends in a NUL. QByteArray built from c_str() stops at the first NUL, so the
    // terminator is not parsed as JSON.
    EXPECT_EQ(text.back(), '\0') << "a terminated string";
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(QByteArray(text.c_str()), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << text;
    EXPECT_EQ(json[QStringLiteral("name")].toString(), QStringLiteral("controlesenha"));
    EXPECT_EQ(json[QStringLiteral("version")].toString(), QStringLiteral(CS_PROJECT_VERSION));
    EXPECT_EQ(json[QStringLiteral("module")].toString(), QStringLiteral("Pkg_rev00015"));
}

// What a program reading an AVI file sees of it. Throws on a malformed file.
struct Avi {
    // These fields come from the main header, avih.
    std::uint32_t microsecondsPerFrame = 0, totalFrames = 0, streams = 0, width = 0, height = 0;
    std::string streamType;
    // These come from the stream header, strh: the stream's time base (scale over rate) and its
    // length in frames.
    std::uint32_t scale = 0, rate = 0, length = 0;
    // The height is signed because a bitmap header may give a negative height, which marks rows
    // stored top-down; the test compares its absolute value.
    std::int32_t bitmapWidth = 0, bitmapHeight = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = 0;
    std::vector<std::uint32_t> frameSizes;    // the frame chunks of the movie list
    std::vector<std::uint32_t> frameOffsets;  // from the movie list's form type
    std::vector<std::uint32_t> indexOffsets;  // the index's, counted the same way
    std::vector<std::uint32_t> indexSizes;
};

// Holds only a reference to the bytes, so the string must outlive the reader.
class AviReader {
public:
    explicit AviReader(const std::string& bytes) : b_(bytes) {}

    Avi read() {
        if (b_.size() < 12 || id(0) != "RIFF" || id(8) != "AVI ") {
            throw std::runtime_error("not a RIFF AVI file");
        }
        // The RIFF size counts everything after the 8-byte header, so a 1000-byte file must hold
        // 992. Widening to size_t keeps the addition of 8 from wrapping.
        if (std::size_t{u32(4)} + 8 != b_.size()) throw std::runtime_error("RIFF size");
        walk(12, b_.size());
        return avi_;
    }

private:
    std::uint32_t u32(std::size_t at) const {
        std::uint32_t v = 0;
        // Little-endian: the bytes 01 02 03 04 give 0x04030201. at() throws std::out_of_range past
        // the end.
        for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b_.at(at + i));
        return v;
    }
    std::uint16_t u16(std::size_t at) const {
        return static_cast<std::uint16_t>(static_cast<unsigned char>(b_.at(at)) |
                                          (static_cast<unsigned char>(b_.at(at + 1)) << 8));
    }
    // substr returns fewer than 4 characters near the end, which then match no known id.
    std::string id(std::size_t at) const { return b_.substr(at, 4); }

    void need(std::uint32_t size, std::uint32_t least, const char* what) const {
        if (size < least) throw std::runtime_error(std::string("short ") + what);
    }

    // Walks the chunks between begin and end and recurses into each LIST. The size check subtracts
    // rather than adds, so a huge size cannot overflow past end.
    void walk(std::size_t begin, std::size_t end) {
        for (std::size_t at = begin; at < end;) {
            if (end - at < 8) throw std::runtime_error("chunk header past its list");
            const std::string chunk = id(at);
            const std::uint32_t size = u32(at + 4);
            const std::size_t data = at + 8;
            if (size > end - data) throw std::runtime_error(chunk + " runs past its list");
            if (chunk == "LIST") {
                need(size, 4, "LIST");
                // Remembers where the movi list's form type starts, because frame offsets are
                // counted from there.
                if (id(data) == "movi") movi_ = data;
                // Skips the 4-byte form type; the list's subchunks follow it.
                walk(data + 4, data + size);
            } else if (chunk == "avih") {
                // The avih fields read here lie at offsets 0, 16, 24, 32 and 36.
                need(size, 56, "avih");
                avi_.microsecondsPerFrame = u32(data);
                avi_.totalFrames = u32(data + 16);
                avi_.streams = u32(data + 24);
                avi_.width = u32(data + 32);
                avi_.height = u32(data + 36);
            } else if (chunk == "strh") {
                need(size, 56, "strh");
                avi_.streamType = id(data);
                avi_.scale = u32(data + 20);
                avi_.rate = u32(data + 24);
                avi_.length = u32(data + 32);
            } else if (chunk == "strf") {
                need(size, 40, "strf");
                avi_.bitmapWidth = static_cast<std::int32_t>(u32(data + 4));
                avi_.bitmapHeight = static_cast<std::int32_t>(u32(data + 8));
                avi_.bitCount = u16(data + 14);
                avi_.compression = u32(data + 16);
            } else if (chunk == "00db") {
                avi_.frameSizes.push_back(size);
                // Gives the chunk header's distance from the movi form type. A frame right after
                // "movi" gets 4.
                avi_.frameOffsets.push_back(static_cast<std::uint32_t>(at - movi_));
            } else if (chunk == "idx1") {
                // Each index entry is 16 bytes: id, flags, offset and size. A trailing partial
                // entry is ignored.
                for (std::size_t e = data; e + 16 <= data + size; e += 16) {
                    if (id(e) != "00db") throw std::runtime_error("index entry " + id(e));
                    avi_.indexOffsets.push_back(u32(e + 8));
                    avi_.indexSizes.push_back(u32(e + 12));
                }
            }
            // Chunk data is padded to even length, so a 5-byte chunk takes 8 + 5 + 1 bytes.
            // Unrecognised chunks are skipped this way.
            at = data + size + (size & 1);
        }
    }

    const std::string& b_;
    Avi avi_;
    std::size_t movi_ = 0;
};

// The clip SHOWAVI: an AVI file in a section of its own, loaded with the
// module; 31 frames of 145 by 5 pixels, 16 bits per pixel, 83,333 us each.
TEST_F(ModuleExports, ShowAviClip) {
    const std::optional<ElfSection> section = readElfSection(CS_MODULE_PATH, ".rsrc.AVI.SHOWAVI");
    ASSERT_TRUE(section.has_value()) << "no section .rsrc.AVI.SHOWAVI";
    // SHF_ALLOC means the section occupies memory in the loaded image.
    EXPECT_NE(section->flags & SHF_ALLOC, 0u) << "loaded with the module";

    const Avi avi = AviReader(section->bytes).read();
    EXPECT_EQ(avi.microsecondsPerFrame, 83333u);
    EXPECT_EQ(avi.totalFrames, 31u);
    EXPECT_EQ(avi.streams, 1u);
    EXPECT_EQ(avi.width, 145u);
    EXPECT_EQ(avi.height, 5u);
    EXPECT_EQ(avi.streamType, "vids");
    EXPECT_EQ(avi.length, 31u);
    ASSERT_NE(avi.rate, 0u);
    // Scale over rate is seconds per frame. For example, scale 1 and rate 12 give 83,333.3 us.
    EXPECT_NEAR(1e6 * avi.scale / avi.rate, 83333.0, 0.5) << "the stream's own frame rate";
    EXPECT_EQ(avi.bitmapWidth, 145);
    EXPECT_EQ(std::abs(avi.bitmapHeight), 5);
    EXPECT_EQ(avi.bitCount, 16u);
    EXPECT_EQ(avi.compression, 0u) << "uncompressed";
    // Each frame: 5 rows of 145 two-byte pixels, padded to 4 bytes.
    const std::uint32_t frameBytes = (145 * 2 + 2) * 5;
    EXPECT_EQ(avi.frameSizes, std::vector<std::uint32_t>(31, frameBytes));
    // The index offsets are counted from the same movi form type as frameOffsets, so the two lists
    // must be equal.
    EXPECT_EQ(avi.indexOffsets, avi.frameOffsets);
    EXPECT_EQ(avi.indexSizes, avi.frameSizes);

    // The loaded module carries the same bytes.
    ModuleHost module(CS_MODULE_PATH);
    Dl_info info{};
    // dladdr of an exported entry gives the module's load base. Adding the section's relative
    // address finds the section in memory.
    ASSERT_NE(dladdr(module.symbol(CS_ENTRY_INITIALIZE), &info), 0);
    const auto* loaded = static_cast<const char*>(info.dli_fbase) + section->address;
    EXPECT_EQ(std::string(loaded, section->bytes.size()), section->bytes);
}

// This process has a core application, no widget application: the entry
// shows nothing, writes nothing and returns.
TEST(ModuleEntry, WithoutAWidgetApplicationReturnsUntouched) {
    ModuleHost module(CS_MODULE_PATH);
    module.initialize();
    // Returns nullopt, not false: no dialog was shown, so there is no result to report.
    EXPECT_EQ(module.changePassword("DEMO"), std::nullopt);
    module.finalize();
}

}  // namespace
}  // namespace cs::test
