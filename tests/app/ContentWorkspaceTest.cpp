// Which view the workspace shows for a selection: by the node's kind, how many movies are
// selected and whether the one movie's file is there.
#include "app/content/ContentWorkspace.h"

#include <gtest/gtest.h>

TEST(ContentWorkspace, TheViewFollowsTheNodesKindTheCountAndTheFile)
{
    using V = WorkspaceView;
    const std::optional<NodeType> none;
    const std::optional<NodeType> unknown = NodeType(9);  // written by a later version
    struct Case {
        std::optional<NodeType> type;
        int count;
        bool exists;
        WorkspaceView view;
    };
    const Case cases[] = {
        // nothing selected clears the workspace, whatever the node
        {NodeType::Project, 0, false, V::Empty},
        {NodeType::Book, 0, false, V::Empty},
        {none, 0, false, V::Empty},
        // one movie
        {NodeType::Project, 1, true, V::Movie},
        {NodeType::Project, 1, false, V::MissingMovie},
        {NodeType::SmartFolder, 1, true, V::Movie},
        {NodeType::SmartFolder, 1, false, V::MissingMovie},
        {NodeType::Folder, 1, false, V::Movie},  // a folder's movie shows its info either way
        {NodeType::Playlist, 1, true, V::Playlist},
        {NodeType::Playlist, 1, false, V::MissingMovie},
        {NodeType::Trailer, 1, true, V::Trailer},
        {NodeType::Trailer, 1, false, V::MissingMovie},
        {NodeType::Book, 1, false, V::Book},
        {unknown, 1, true, V::MissingMovie},
        {none, 1, true, V::Unchanged},
        // several movies: the file is not looked at
        {NodeType::Project, 3, false, V::MultipleSelection},
        {NodeType::Folder, 2, false, V::MultipleSelection},
        {NodeType::SmartFolder, 2, false, V::MultipleSelection},
        {NodeType::Playlist, 2, false, V::Playlist},
        {NodeType::Trailer, 2, false, V::Trailer},
        {NodeType::Book, 4, false, V::Book},
        {unknown, 2, false, V::Unchanged},
        {none, 2, false, V::Unchanged},
    };
    for (const Case& c : cases)
        EXPECT_EQ(workspaceFor(c.type, c.count, c.exists), c.view)
            << "kind " << (c.type ? int(*c.type) : -1) << ", " << c.count << " selected, file " << c.exists;
}
