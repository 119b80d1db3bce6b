// A movie record whose name is megabytes long: the content pane shows a line's worth
// of it, while editing and the record keep the whole name.
#include "app/content/ItemsModel.h"
#include "platform/graphics/Text.h"
#include "library/ZTItem.h"


#include <gtest/gtest.h>

TEST(ItemsModel, HugeNamesAndDescriptionsAreShownCutAndKeptWhole) {
    const QString name = QStringLiteral("Long name ") + QString(10 << 20, QLatin1Char('x'));
    const QString description = QString(4 << 20, QLatin1Char('y'));
    ItemsModel model;
    model.setItems({ZTItem(Value::dict({{"ID", "M1"}, {"Name", name}, {"Description", description}})),
                    ZTItem(Value::dict({{"ID", "M2"}, {"Name", "Short"}}))});

    const QString shown = model.index(0, ItemsModel::Name).data(Qt::DisplayRole).toString();
    EXPECT_EQ(shown, textForOneLine(name));
    EXPECT_LE(shown.size(), kMaxOneLineCharacters + 1);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Long name xxx")));
    EXPECT_EQ(model.index(0, ItemsModel::Description).data(Qt::DisplayRole).toString().size(), kMaxOneLineCharacters + 1);
    EXPECT_EQ(model.index(0, ItemsModel::Description).data(Qt::ToolTipRole).toString().size(), kMaxOneLineCharacters + 1);
    EXPECT_EQ(model.index(1, ItemsModel::Name).data(Qt::DisplayRole).toString(), "Short");
    // Editing starts from the whole name; the record keeps it as read.
    EXPECT_EQ(model.index(0, ItemsModel::Name).data(Qt::EditRole).toString(), name);
    EXPECT_EQ(model.item(0).itemName(), name);
    EXPECT_EQ(model.item(0).itemDict().value("Description").toString(), description);
}
