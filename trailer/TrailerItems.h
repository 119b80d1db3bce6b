#pragma once
// The entries of the trailer pane's two grids: a shot of the edit movie and a scene
// (a still frame). Each wraps its record of the shot or scene list by reference, so a
// change made through an item is in the list that is saved.
#include "platform/Value.h"

#include <QString>

#include <cstdint>

class TrailerItem {
public:
    TrailerItem() : mItemDict(Value::dict()) {}
    TrailerItem(const Value& dict, const QString& thumbPath) : mItemDict(dict), mThumbnailPath(thumbPath) {}

    // Grid protocol: the picture is the thumbnail file, whose path is also its identity.
    QString imageRepresentation() const { return mThumbnailPath; }
    QString imageUID() const { return mThumbnailPath; }
    QString imageTitle() const { return startTime(); }
    QString imageSubtitle() const { return endTime(); }

    void setItemDictionary(const Value& dict) { mItemDict = dict; }
    Value itemDict() const { return mItemDict; }
    void setThumbPath(const QString& path) { mThumbnailPath = path; }
    QString thumbPath() const { return mThumbnailPath; }

    int64_t start() const { return mItemDict["start"].toInt64(); }
    int64_t end() const { return mItemDict["end"].toInt64(); }
    int64_t order() const { return mItemDict["order"].toInt64(); }
    QString startTime() const { return mItemDict["startTime"].toString(); }
    QString endTime() const { return mItemDict["endTime"].toString(); }
    int64_t shotStart() const { return mItemDict["shotStart"].toInt64(); }
    void setShotStart(int64_t v) { mItemDict.set(QStringLiteral("shotStart"), Value(static_cast<long long>(v))); }
    QString shotStartTime() const { return mItemDict["shotStartTime"].toString(); }
    // A null text leaves the record as it is.
    void setShotStartTime(const QString& text) {
        if (!text.isNull()) mItemDict.set(QStringLiteral("shotStartTime"), text);
    }

private:
    Value mItemDict;
    QString mThumbnailPath;
};

class SceneItem {
public:
    SceneItem() : mItemDict(Value::dict()) {}
    SceneItem(const Value& dict, const QString& thumbPath) : mItemDict(dict), mThumbnailPath(thumbPath) {}

    QString imageRepresentation() const { return mThumbnailPath; }
    QString imageUID() const { return mThumbnailPath; }

    void setItemDictionary(const Value& dict) { mItemDict = dict; }
    Value itemDict() const { return mItemDict; }
    void setThumbPath(const QString& path) { mThumbnailPath = path; }
    QString thumbPath() const { return mThumbnailPath; }

    int64_t start() const { return mItemDict["start"].toInt64(); }
    QString startTime() const { return mItemDict["startTime"].toString(); }
    QString comment() const { return mItemDict["comment"].toString(); }
    void setComment(const QString& text) {
        if (!text.isNull()) mItemDict.set(QStringLiteral("comment"), text);
    }
    // A missing mark reads as not set.
    bool goodShot() const { return mItemDict["goodShot"].toBool(); }
    void setGoodShot(bool on) { mItemDict.set(QStringLiteral("goodShot"), on); }
    bool goodAudio() const { return mItemDict["goodAudio"].toBool(); }
    void setGoodAudio(bool on) { mItemDict.set(QStringLiteral("goodAudio"), on); }

private:
    Value mItemDict;
    QString mThumbnailPath;
};
