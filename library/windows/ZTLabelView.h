#pragma once
// The colour-label picker that sits inside a menu item: a title, eight image buttons
// (none and the seven colours) and a field naming the colour under the pointer.
// Choosing a button, or showing a node's label with setLabel(), announces the label
// with the local notification ZTLabelUpdate, to which the source list answers by
// storing it in the selected node.
#include <QWidget>

#include <array>

class QLabel;
class QWidgetAction;
class ZTRolloverButton;

class ZTLabelView : public QWidget {
    Q_OBJECT
public:
    explicit ZTLabelView(QWidget* parent = nullptr);

    // The widget a menu item shows (this picker).
    QWidget* view() { return this; }
    // A menu action that shows this picker; owned by `parent`.
    QWidgetAction* makeMenuAction(QObject* parent);

    // Marks the label's button (none for -1 or a value outside 0…6) and announces it.
    void setLabel(int label);
    int label() const { return m_label; }
    // The button's click: the label, then the menu holding the picker closes.
    void assignLabelAction(int tag);
    // The colour name under the pointer, shown in double quotes (nothing for empty).
    void showColorName(const QString& text);
    QString colorName() const;

    ZTRolloverButton* button(int label) const;  // -1 … 6
    static QString imageName(int label, bool selected);

protected:
    bool event(QEvent* event) override;

private:
    void setDefaultStatus();

    QLabel* m_title;
    QLabel* m_nameField;
    std::array<ZTRolloverButton*, 8> m_buttons{};
    int m_label = -1;
    bool m_takingToolTip = false;
};
