/*
 * Forwards each TrailerPane call from the content pane to a MovieTrailerViewController that the
 * host creates and destroys with itself. Storing the pane saves the controller's trailer
 * information, and holdsUnwrittenEdits returns the controller's own answer.
 */
#include "app/content/TrailerPaneHost.h"

#include "trailer/MovieTrailerViewController.h"

TrailerPaneHost::TrailerPaneHost() : m_controller(std::make_unique<MovieTrailerViewController>()) {}

TrailerPaneHost::~TrailerPaneHost() = default;

QWidget* TrailerPaneHost::view() { return m_controller->view(); }
void TrailerPaneHost::save() { m_controller->saveTrailerInformation(); }
bool TrailerPaneHost::holdsUnwrittenEdits() const { return m_controller->holdsUnwrittenEdits(); }
void TrailerPaneHost::setItem(const ZTItem& item, const TrailerOpeningFacts& facts) { m_controller->setItem(item, facts); }
void TrailerPaneHost::playTrailerAction() { m_controller->playTrailerAction(); }
void TrailerPaneHost::gotoBeginTrailerAction() { m_controller->gotoBeginTrailerAction(); }
void TrailerPaneHost::gotoEndTrailerAction() { m_controller->gotoEndTrailerAction(); }
