#pragma once
// The trailer pane's page commands: the preview (the page written into the trailer
// folder's "Preview" with the sample movie and opened in the desktop browser) and
// publishing (the page written into a folder the user chooses and the trailer movie
// queued for conversion into it, at one of the three web sizes).
//
// The questions to the user and the desktop are functions of the environment, so tests
// answer them and nothing opens.
#include "trailer/TrailerPageMarkup.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QWidget;
class TrailerFolder;

class TrailerPagePublisher {
public:
    // What the save panel answers: the page's folder and the chosen size row
    // (0 large, 1 medium, 2 small).
    struct Choice {
        QString path;
        int sizeRow = 0;
    };
    struct Environment {
        // An alert with a title and message, with or without Cancel; true for OK.
        std::function<bool(const QString& title, const QString& message, bool showCancel)> alert;
        // The save panel, preset to a folder name; nothing when the user cancels.
        std::function<std::optional<Choice>(const QString& suggestedName)> choosePublishLocation;
        // Opens an address in the desktop's browser.
        std::function<bool(const QUrl& url)> openUrl;
    };

    TrailerPagePublisher(const TrailerFolder& folder, Environment environment);

    // Writes the preview and opens it; false (the user told) when it could not be written.
    bool previewAction();
    // Publishes; answers the queued job's path, empty when nothing was queued (refused,
    // cancelled or failed; the user was told why, except for a cancel).
    QString publishAction();

    // The web preset of a size row: 13 large, 14 medium, 15 small.
    static int exportIndexForRow(int row);
    // The folder of the preview page.
    static QString previewPath(const TrailerFolder& folder);
    // The save panel of the desktop with the three size rows below it.
    static std::optional<Choice> runSavePanel(QWidget* parent, const QString& suggestedName);

private:
    bool alert(const QString& message, bool showCancel = false) const;
    // A page with a custom element that is not well-formed is not written: the user is
    // told which element it is.
    bool refuseMalformedCustomElement() const;

    const TrailerFolder& m_folder;
    Environment m_env;
    TrailerPageMarkup::MovieFacts m_facts;
};
