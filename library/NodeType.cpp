/*
 * Reads a node's stored kind number, answering nothing when none is stored.
 */
#include "library/NodeType.h"

#include "library/LibraryKeys.h"

std::optional<NodeType> nodeTypeOf(const Value& node) {
    const Value t = node.value(LibraryKeys::Type);
    if (!t.isNumber()) return std::nullopt;
    return static_cast<NodeType>(t.toInt());
}
