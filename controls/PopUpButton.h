#pragma once
// Pop-up buttons: a button showing the selected item of its menu, which opens over it
// on a click. Items carry a title and a tag; titles are shown as they stand ("R&B"
// stays "R&B"). The look is drawn by the installed cell: the panel pop-up with its
// HUD and tools image sets, or the graphite pop-up.
#include "platform/graphics/NamedImage.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

class Canvas;
class PopUpButton;

class PopUpButtonCell {
public:
    virtual ~PopUpButtonCell() = default;
    // Bezel, then title, in the button's bounds (unflipped).
    virtual void drawWithFrame(Canvas& canvas, const QRectF& frame, const PopUpButton& button) const = 0;
};

class PopUpButton : public QWidget {
    Q_OBJECT
public:
    explicit PopUpButton(QWidget* parent = nullptr);
    ~PopUpButton() override;

    PopUpButtonCell* cell() const { return m_cell.get(); }
    void setCell(std::unique_ptr<PopUpButtonCell> cell);

    QMenu* menu() const { return m_menu; }
    // Takes the menu's actions as the items (the button does not own the menu).
    void setMenu(QMenu* menu);
    void removeAllItems();
    void addItemWithTitle(const QString& title);
    // A title already in the menu is not added again, so selecting by title is unambiguous.
    void addItemsWithTitles(const QStringList& titles);
    void insertItemWithTitle(const QString& title, int index);
    void removeItemAtIndex(int index);
    QList<QAction*> itemArray() const;
    int numberOfItems() const { return int(itemArray().size()); }
    QAction* itemAtIndex(int index) const;
    QAction* itemWithTitle(const QString& title) const;
    int indexOfItemWithTitle(const QString& title) const;
    int indexOfItemWithTag(int tag) const;
    static QString titleOfItem(const QAction* item);
    static void setTagOfItem(QAction* item, int tag);
    static int tagOfItem(const QAction* item);

    void selectItemAtIndex(int index);
    void selectItemWithTitle(const QString& title);
    // False (selection unchanged) when no item has the tag.
    bool selectItemWithTag(int tag);
    int indexOfSelectedItem() const;
    QAction* selectedItem() const;
    QString titleOfSelectedItem() const;
    int selectedTag() const;
    // What the button shows: the selected item's title (empty when none).
    QString title() const { return titleOfSelectedItem(); }

    void setTag(int tag) { m_tag = tag; }
    int tag() const { return m_tag; }
    // While the menu is open.
    bool isHighlighted() const { return m_highlighted; }
    bool isMenuOpen() const { return m_menu && m_menu->isVisible(); }
    void openMenu();

    QSize sizeHint() const override;

signals:
    // The user chose an item.
    void action(PopUpButton* sender);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void itemTriggered(QAction* item);
    QAction* makeItem(const QString& title);

    std::unique_ptr<PopUpButtonCell> m_cell;
    QPointer<QMenu> m_menu;
    std::unique_ptr<QMenu> m_ownMenu;
    QPointer<QAction> m_selected;
    int m_tag = 0;
    bool m_highlighted = false;
};

class ZTProPopUpButtonCell : public PopUpButtonCell {
public:
    bool useHUDStyle() const { return usesHUDStyle; }
    void setUseHUDStyle(bool hud) { usesHUDStyle = hud; }
    // "N" normal, "P" pressed, "D" disabled (tools look only; a disabled HUD pop-up uses "N").
    QString lookSuffix(const PopUpButton& button) const;
    void drawWithFrame(Canvas& canvas, const QRectF& frame, const PopUpButton& button) const override;
    void drawInteriorWithFrame(Canvas& canvas, const QRectF& frame, const PopUpButton& button) const;

private:
    bool usesHUDStyle = false;
};

class ZTGRPopupButtonCell : public PopUpButtonCell {
public:
    ZTGRPopupButtonCell();
    void drawWithFrame(Canvas& canvas, const QRectF& frame, const PopUpButton& button) const override;
    void drawInteriorWithFrame(Canvas& canvas, const QRectF& frame, const PopUpButton& button) const;

private:
    Image mLeftImage, mCenterImage, mRightImage, mLeftPImage, mCenterPImage, mRightPImage;
};

class ZTProPopUpButton : public PopUpButton {
    Q_OBJECT
public:
    explicit ZTProPopUpButton(QWidget* parent = nullptr);
    bool useHUDStyle() const;
    void setUseHUDStyle(bool hud);
};

class ZTGRPopupButton : public PopUpButton {
    Q_OBJECT
public:
    explicit ZTGRPopupButton(QWidget* parent = nullptr);
};
