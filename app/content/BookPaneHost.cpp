/*
 * Owns one MovieBookViewController for its whole life and forwards every BookPane call to it
 * unchanged, so the content pane drives the book editor through the BookPane interface alone.
 */
#include "app/content/BookPaneHost.h"

#include "book/MovieBookViewController.h"

BookPaneHost::BookPaneHost() : m_controller(std::make_unique<MovieBookViewController>()) {}

BookPaneHost::~BookPaneHost() = default;

QWidget* BookPaneHost::view() { return m_controller->view(); }

void BookPaneHost::save() { m_controller->saveBookInformation(); }
bool BookPaneHost::holdsUnwrittenEdits() const { return m_controller->holdsUnwrittenEdits(); }

void BookPaneHost::setWorkingPath(const QString& nodeFolder) { m_controller->setWorkingPath(nodeFolder); }

void BookPaneHost::setBookMovieArray(const QList<ZTItem>& items) { m_controller->setBookMovieArray(items); }
