#include "utilities/SettingsKeys.h"
#pragma once
// The check for a newer version: one download of the update document (an XML property
// list with the string `version` and the release notes `release`) from the address in
// the defaults key ZTUPDATEADDRESS, which is empty until someone sets it. Nothing is
// checked without an address.
//
// The download runs on the event loop (no thread); its size and time are bounded. The
// answer is one of the outcomes below, handed to the callback on the main thread.
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QNetworkAccessManager;
#include <QNetworkReply>
class QTimer;

namespace ZTUpdateCheck {
// The product's own page the update window's Download button opens; never an address
// from the update document.
inline constexpr const char* ProductAddress = "https://marquetide.org/download";

// Version strings compared piece by piece as numbers ("1.0.9" < "1.1", "1.10" > "1.9");
// -1, 0, 1. A string that is not a version compares as nothing newer.
int compareVersions(const QString& a, const QString& b);
// Release notes made plain: RTF control words and groups stripped, \par as line breaks,
// \'hh escapes decoded as Windows-1252; text that is not RTF is kept as it is.
QString plainTextFromRTF(const QByteArray& rtf);
}

class ZTUpdateChecker : public QObject {
    Q_OBJECT
public:
    enum class Outcome { NoAddress, Failed, Newer, UpToDate };
    struct Result {
        Outcome outcome = Outcome::Failed;
        QString remoteVersion;
        QString releaseNotes;  // plain text
        QString error;         // for Failed
    };

    // The most the document may be, and how long it may take.
    static constexpr qint64 kMaxDocumentBytes = 1 << 20;
    static constexpr int kTimeoutMs = 15000;

    explicit ZTUpdateChecker(QObject* parent = nullptr);
    ~ZTUpdateChecker() override;

    // Starts a check against `localVersion`; false (nothing started) while one runs.
    bool start(const QString& localVersion, std::function<void(const Result&)> done);
    bool isChecking() const { return m_reply != nullptr; }
    void setTimeout(int ms) { m_timeoutMs = ms; }

private:
    void finish(Result result);
    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QTimer* m_timer = nullptr;
    QString m_localVersion;
    std::function<void(const Result&)> m_done;
    int m_timeoutMs = kTimeoutMs;
};
