// What a node of the source list is. The number beside each kind is what the library file
// stores under the node's "Type" key, so the values never change.
#pragma once

#include "platform/Value.h"

#include <optional>

enum class NodeType : int {
    Project = 0,
    Playlist = 1,
    Trailer = 2,
    Folder = 3,
    SmartFolder = 4,
    Book = 5,
};

// The node's kind as its record stores it, or nothing when the record holds no number there
// (a damaged or foreign record). A number outside the kinds above comes back as it is, so a
// caller that lists the kinds it knows treats it as none of them.
std::optional<NodeType> nodeTypeOf(const Value& node);

// The node's kind where a record without one is read as a project, as the source list does.
inline NodeType nodeTypeOrProject(const Value& node) { return nodeTypeOf(node).value_or(NodeType::Project); }

// The number the library file stores for a kind.
inline Value nodeTypeValue(NodeType type) { return Value(static_cast<int>(type)); }

// Projects own their movies; folders own the movies imported into them.
inline bool ownsMovies(std::optional<NodeType> type) {
    return type == NodeType::Project || type == NodeType::Folder;
}

// One of the kinds above (a library written by a later version may hold others).
inline bool isKnownNodeType(std::optional<NodeType> type) {
    return type && static_cast<int>(*type) >= static_cast<int>(NodeType::Project) &&
           static_cast<int>(*type) <= static_cast<int>(NodeType::Book);
}
