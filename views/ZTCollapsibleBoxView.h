#pragma once
// An accordion: ZTCollapsibleListView stacks ZTCollapsibleBoxViews and sizes itself
// to them; each box collapses to the height of its header button and expands back to
// the height it was made with, in a short animation, hiding its other children while
// collapsed. The list re-flows on every size change of a box, so the stack follows
// the animation.
#include <QWidget>

#include <memory>
#include <vector>

class Animation;
class ZTCollapsibleButton;

class ZTCollapsibleBoxView : public QWidget {
    Q_OBJECT
public:
    explicit ZTCollapsibleBoxView(QWidget* parent = nullptr);
    ~ZTCollapsibleBoxView() override;

    // The header button (its state is on while the box is expanded); it toggles the box.
    void setHeaderButton(ZTCollapsibleButton* button);
    ZTCollapsibleButton* headerButton() const { return mCollapseBtn; }
    // Takes the current height as the expanded height (call once the content is in).
    void setOriginalHeight(int height);
    int originalHeight() const { return mOriginalHeight; }

    // Collapsed height: the button's, or this without a button.
    static constexpr int kHeaderHeightWithoutButton = 23;
    int headerHeight() const;
    bool isExpanded() const { return height() != headerHeight(); }

    void toggleState();
    // Brings the box to the requested state; nothing when it is already there.
    void setExpandeState(bool expanded);
    void setDrawBaseLine(bool draw);
    bool drawBaseLine() const { return mDrawBaseLine; }
    bool isAnimating() const;

    static constexpr double kAnimationSeconds = 0.17;

signals:
    void frameChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void animationDidEnd();
    void setContentHidden(bool hidden);
    ZTCollapsibleButton* mCollapseBtn = nullptr;
    std::unique_ptr<Animation> mAnimation;
    int mOriginalHeight = 0;
    bool mDrawBaseLine = false;
    bool mExpanded = true;
};

class ZTCollapsibleListView : public QWidget {
    Q_OBJECT
public:
    explicit ZTCollapsibleListView(QWidget* parent = nullptr);
    ~ZTCollapsibleListView() override;

    // Adds the box below the others (index 0, stacked at the bottom) and re-stacks.
    void addCollapsibleView(ZTCollapsibleBoxView* box);
    const std::vector<ZTCollapsibleBoxView*>& boxes() const { return m_boxes; }
    void collapseAction();
    void expandAction();
    void rearrangeSubviews();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<ZTCollapsibleBoxView*> m_boxes;
    bool m_arranging = false;
};
