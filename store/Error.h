#pragma once

#include <QString>
#include <stdexcept>
#include <string>

#include "store/StoreExport.h"

namespace cs::store {

// One exception type for the data layer. It carries what went wrong (kind),
// the driver's own code where there is one, and the component that raised it.
// Texts never contain a bound value: callers build them from driver messages
// and names only.
class CS_STORE_EXPORT Error : public std::runtime_error {
public:
    enum class Kind {
        Connection,  // cannot open or use the store connection
        Statement,   // a statement was refused by the store
        Encoding,    // text without a Windows-1252 form
        Packet,      // malformed or truncated data packet
        RecordSet,   // misuse of a record set (unknown field, no current row)
        Usage,       // a call that breaks the layer's contract
    };

    Error(Kind kind, const QString& message, QString nativeCode = {}, QString component = {})
        : std::runtime_error(message.toStdString()),
          kind_(kind),
          nativeCode_(std::move(nativeCode)),
          component_(std::move(component)) {}

    [[nodiscard]] Kind kind() const noexcept { return kind_; }
    [[nodiscard]] const QString& nativeCode() const noexcept { return nativeCode_; }
    [[nodiscard]] const QString& component() const noexcept { return component_; }
    [[nodiscard]] QString message() const { return QString::fromStdString(what()); }

private:
    Kind kind_;
    QString nativeCode_;
    QString component_;
};

}  // namespace cs::store
