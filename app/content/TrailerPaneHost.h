#pragma once
// The trailer pane as the content pane hosts it: the trailer controller
// (MovieTrailerViewController) behind the content pane's TrailerPane interface.
#include "app/content/HostedPanes.h"

#include <memory>

class MovieTrailerViewController;

class TrailerPaneHost : public TrailerPane {
public:
    TrailerPaneHost();
    ~TrailerPaneHost() override;

    QWidget* view() override;
    void save() override;
    bool holdsUnwrittenEdits() const override;
    void setItem(const ZTItem& item, const TrailerOpeningFacts& facts) override;
    void playTrailerAction() override;
    void gotoBeginTrailerAction() override;
    void gotoEndTrailerAction() override;

    MovieTrailerViewController* controller() const { return m_controller.get(); }

private:
    std::unique_ptr<MovieTrailerViewController> m_controller;
};
