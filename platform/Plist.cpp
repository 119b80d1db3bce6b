#include "Plist.h"

#include "AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <plist/plist.h>

#include <cstdlib>
#include <limits>

namespace {

// Property-list dates count seconds from 2001-01-01 00:00:00 UTC.
constexpr qint64 kAppleEpochOffset = 978307200;

Value fromNode(plist_t node) {
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return Value(b != 0);
    }
    case PLIST_UINT: {
        uint64_t u = 0;
        plist_get_uint_val(node, &u);
        // libplist stores every integer unsigned; negative numbers come back as
        // their two's complement.
        return Value(static_cast<long long>(u));
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return Value(d);
    }
    case PLIST_STRING: {
        uint64_t len = 0;
        const char* s = plist_get_string_ptr(node, &len);
        return Value(QString::fromUtf8(s, static_cast<qsizetype>(len)));
    }
    case PLIST_DATA: {
        uint64_t len = 0;
        const char* p = plist_get_data_ptr(node, &len);
        return Value(QByteArray(p, static_cast<qsizetype>(len)));
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        const qint64 ms = (static_cast<qint64>(sec) + kAppleEpochOffset) * 1000 + usec / 1000;
        return Value(QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()));
    }
    case PLIST_ARRAY: {
        Value arr = Value::array();
        const uint32_t n = plist_array_get_size(node);
        arr.arrayStorage()->reserve(n);
        for (uint32_t i = 0; i < n; ++i) {
            Value v = fromNode(plist_array_get_item(node, i));
            if (!v.isNull()) arr.arrayStorage()->push_back(std::move(v));
        }
        return arr;
    }
    case PLIST_DICT: {
        Value dict = Value::dict();
        auto* storage = dict.dictStorage();
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        if (!it) return dict;
        for (;;) {
            char* key = nullptr;
            plist_t val = nullptr;
            plist_dict_next_item(node, it, &key, &val);
            if (!val) {
                free(key);
                break;
            }
            Value v = fromNode(val);
            if (!v.isNull()) (*storage)[QString::fromUtf8(key)] = std::move(v);
            free(key);
        }
        free(it);
        return dict;
    }
    default:
        return Value();
    }
}

plist_t toNode(const Value& v) {
    switch (v.type()) {
    case Value::Type::Bool: return plist_new_bool(v.toBool() ? 1 : 0);
    case Value::Type::Integer: return plist_new_uint(static_cast<uint64_t>(v.toInt64()));
    case Value::Type::Real: return plist_new_real(v.toDouble());
    case Value::Type::String: return plist_new_string(v.toString().toUtf8().constData());
    case Value::Type::Data: {
        const QByteArray b = v.toData();
        return plist_new_data(b.constData(), static_cast<uint64_t>(b.size()));
    }
    case Value::Type::Date: {
        const qint64 ms = v.toDate().toMSecsSinceEpoch() - kAppleEpochOffset * 1000;
        qint64 sec = ms / 1000;
        qint64 rem = ms % 1000;
        if (rem < 0) {
            rem += 1000;
            sec -= 1;
        }
        return plist_new_date(static_cast<int32_t>(sec), static_cast<int32_t>(rem * 1000));
    }
    case Value::Type::Array: {
        plist_t arr = plist_new_array();
        for (const Value& e : *v.arrayStorage()) {
            plist_t child = toNode(e);
            if (child) plist_array_append_item(arr, child);
        }
        return arr;
    }
    case Value::Type::Dict: {
        plist_t dict = plist_new_dict();
        // std::map keeps the keys sorted, which is the order Apple's writer uses.
        for (const auto& [k, e] : *v.dictStorage()) {
            plist_t child = toNode(e);
            if (child) plist_dict_set_item(dict, k.toUtf8().constData(), child);
        }
        return dict;
    }
    case Value::Type::Null:
        break;
    }
    return nullptr;
}

}  // namespace

Plist::ReadResult Plist::parse(const QByteArray& bytes) {
    ReadResult r;
    if (bytes.isEmpty()) {
        r.error = QStringLiteral("the property list is empty");
        return r;
    }
    if (bytes.size() > std::numeric_limits<int32_t>::max()) {
        r.error = QStringLiteral("the property list is too large");
        return r;
    }
    plist_t root = nullptr;
    plist_from_memory(bytes.constData(), static_cast<uint32_t>(bytes.size()), &root);
    if (!root) {
        r.error = QStringLiteral("the property list is damaged and cannot be read");
        return r;
    }
    r.value = fromNode(root);
    plist_free(root);
    if (r.value.isNull()) r.error = QStringLiteral("the property list holds no value");
    return r;
}

Plist::ReadResult Plist::readFile(const QString& path) {
    ReadResult r;
    QFile f(path);
    if (!f.exists()) {
        r.fileMissing = true;
        r.error = QStringLiteral("%1 does not exist").arg(path);
        return r;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        r.error = QStringLiteral("%1 cannot be opened: %2").arg(path, f.errorString());
        return r;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        r.error = QStringLiteral("%1 cannot be read: %2").arg(path, f.errorString());
        return r;
    }
    r = parse(bytes);
    if (!r.ok()) r.error = QStringLiteral("%1: %2").arg(path, r.error);
    return r;
}

QByteArray Plist::toXml(const Value& value) {
    plist_t root = toNode(value);
    if (!root) root = plist_new_array();
    char* xml = nullptr;
    uint32_t len = 0;
    plist_to_xml(root, &xml, &len);
    QByteArray out(xml, static_cast<qsizetype>(len));
    plist_to_xml_free(xml);
    plist_free(root);
    return out;
}

bool Plist::writeFile(const QString& path, const Value& value, QString* error) {
    if (value.isNull()) {
        if (error) *error = QStringLiteral("nothing to write to %1").arg(path);
        return false;
    }
    return AtomicFile::write(path, toXml(value), error);
}
