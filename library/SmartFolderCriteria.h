#pragma once
// The criteria of a smart folder, evaluated against movie records.
//
// A smart folder keeps its criteria in its Filters dictionary: Condition holds the
// editor's settings of each active criterion, Operator how they are joined, and Query
// one predicate text per criterion. Movies are chosen by evaluating the Condition
// values here; Query is written for the file format's sake (with the user's text
// escaped as a string literal) and never read back or parsed, so no text a user types
// can change what a criterion means.
//
// A record value of the wrong type (a number where a name belongs, a text where a
// duration belongs) simply does not match.
#include "platform/Value.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace SmartFolderKeys {
inline const QString Filters = QStringLiteral("Filters");
inline const QString Query = QStringLiteral("Query");
inline const QString Condition = QStringLiteral("Condition");
inline const QString Operator = QStringLiteral("Operator");
inline const QString Name = QStringLiteral("ZTSMARTNAME_OPTION");
inline const QString Keyword = QStringLiteral("ZTSMARTKEYWORD_OPTION");
inline const QString Duration = QStringLiteral("ZTSMARTDURATION_OPTION");
inline const QString Rating = QStringLiteral("ZTSMARTRATING_OPTION");
inline const QString Date = QStringLiteral("ZTSMARTDATE_OPTION");
inline const QString FrameSize = QStringLiteral("ZTSMARTFRAMESIZE_OPTION");
}  // namespace SmartFolderKeys

namespace SmartFolderCriteria {

// The minute counts of the duration pop-up (Mins stores the position) and the widths
// of the frame-size pop-up (Width stores the number itself).
const QList<int>& minuteItems();
const QList<int>& widthItems();

// The first and the last second of the local day of `date` (daylight-saving days
// have 23 or 25 hours).
QDateTime startOfDay(const QDateTime& date);
QDateTime endOfDay(const QDateTime& date);

// The predicate texts of the criteria in `condition`, in the order name, keyword,
// duration, rating, date, frame size.
QStringList makeQuery(const Value& condition);
// One text as a predicate string literal: quotes and backslashes escaped, and the
// percent sign doubled because the joined query is a format.
QString quoted(const QString& text);

// Compiled criteria: built once, then tested against any number of records.
class Evaluator {
public:
    // `condition` is the Condition dictionary; `matchAll` joins the criteria with
    // AND, else with OR.
    Evaluator(const Value& condition, bool matchAll);
    // False when no criterion takes part.
    bool isEmpty() const { return m_tests.empty(); }
    bool matches(const Value& record) const;

private:
    std::vector<std::function<bool(const Value& record)>> m_tests;
    bool m_matchAll = true;
};

// The IDs of the MasterList records the Filters dictionary chooses, in the order of
// the MasterList; empty when no criterion takes part.
QStringList evaluate(const Value& masterList, const Value& filters);

}  // namespace SmartFolderCriteria
