#pragma once
// The book pane as the content pane hosts it: MovieBookViewController behind the
// content pane's BookPane interface.
#include "app/content/HostedPanes.h"

#include <memory>

class MovieBookViewController;

class BookPaneHost : public BookPane {
public:
    BookPaneHost();
    ~BookPaneHost() override;

    QWidget* view() override;
    void save() override;
    bool holdsUnwrittenEdits() const override;
    void setWorkingPath(const QString& nodeFolder) override;
    void setBookMovieArray(const QList<ZTItem>& items) override;

    MovieBookViewController* controller() const { return m_controller.get(); }

private:
    std::unique_ptr<MovieBookViewController> m_controller;
};
