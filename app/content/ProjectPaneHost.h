#pragma once
// The project pane as the content pane hosts it: the project folder's controller
// (MovieProjectViewController) behind the content pane's ProjectPane interface.
#include "app/content/HostedPanes.h"

#include <memory>

class MovieProjectViewController;

class ProjectPaneHost : public ProjectPane {
public:
    ProjectPaneHost();
    ~ProjectPaneHost() override;

    QWidget* view() override;
    void save() override;
    QWidget* playControlView() override;
    void transport(TransportCommand command) override;
    void setMovieItem(const ZTItem& item) override;
    void setMovieItem(const ZTItem& item, const MovieOpeningFiles& files) override;
    bool canBePlay() const override;
    void playAction() override;
    void playMovieAction() override;
    QString exportAction() override;

    MovieProjectViewController* controller() const { return m_controller.get(); }

private:
    std::unique_ptr<MovieProjectViewController> m_controller;
};
