/*
 * Tests the dynamic Value type: dictionaries and arrays are shared handles until deepCopy
 * separates them, readers of the wrong type answer empty values, and a global mutation counter
 * moves on each real change to a container. Later tests cover assigning a value from inside the
 * target itself, and check a dictionary against a std::map built by the same steps.
 */
#include "platform/Value.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

TEST(Value, ContainersShareUntilDeepCopied) {
    Value record = Value::dict({{"Name", "Movie"}});
    Value library = Value::dict({{"MasterList", Value::dict({{"A", record}})}});

    // Indexing gives a handle onto the same nested dictionary, so setting through it changes the
    // library and the original record alike.
    Value handle = library["MasterList"]["A"];
    handle.set("Name", "Renamed");
    EXPECT_EQ(library["MasterList"]["A"]["Name"].toString(), "Renamed");
    EXPECT_TRUE(handle.sameObject(record));

    // deepCopy duplicates every level, so editing the copy leaves the library unchanged, and the
    // copy equals its own deep copy in content though not in identity.
    Value copy = library.deepCopy();
    copy["MasterList"]["A"].set("Name", "Copy");
    EXPECT_EQ(library["MasterList"]["A"]["Name"].toString(), "Renamed");
    EXPECT_EQ(copy, copy.deepCopy());
    EXPECT_FALSE(copy.sameObject(library));
}

TEST(Value, WrongTypesAnswerEmptyValues) {
    Value d = Value::dict({{"n", 3}, {"s", "text"}, {"r", 2.75}, {"b", true}, {"a", Value::array({1, 2})}});
    struct Case {
        const char* key;
        int asInt;
        double asDouble;
        bool asBool;
        const char* asString;
        size_t size;
    } cases[] = {
        {"n", 3, 3.0, true, "", 0},     {"s", 0, 0.0, false, "text", 0}, {"r", 2, 2.75, true, "", 0},
        {"b", 1, 1.0, true, "", 0},     {"a", 0, 0.0, false, "", 2},     {"missing", 0, 0.0, false, "", 0},
    };
    // The table shows the conversions: a real truncates to an int (2.75 gives 2), true reads as 1,
    // the string reads as 0, numbers never read as strings, only the array has a size, and a
    // missing key behaves like any wrong type.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Value v = d[c.key];
        EXPECT_EQ(v.toInt(), c.asInt);
        EXPECT_DOUBLE_EQ(v.toDouble(), c.asDouble);
        EXPECT_EQ(v.toBool(), c.asBool);
        EXPECT_EQ(v.toString(), QString::fromUtf8(c.asString));
        EXPECT_EQ(v.size(), c.size);
        EXPECT_FALSE(v.toDate().isValid());
        EXPECT_TRUE(v.toData().isEmpty());
    }
    // Container operations on the wrong type do nothing rather than crash.
    Value s("text");
    // On a string, set, append and an out-of-range removeAt are ignored, and indexing a
    // non-dictionary, or an array past its end, gives null.
    s.set("k", 1);
    s.append(1);
    s.removeAt(4);
    EXPECT_TRUE(s["k"].isNull());
    EXPECT_TRUE(Value::array().at(7).isNull());
}

TEST(Value, ArrayEditingAndEquality) {
    Value a = Value::array({"x", 2, 3.0});
    a.insert(1, "y");
    a.append(Value());  // nulls are not stored, as in Cocoa containers
    EXPECT_EQ(a.size(), 4u);
    EXPECT_EQ(a.indexOf(Value("y")), 1);
    EXPECT_EQ(a.indexOf(Value(3)), 3);  // integer 3 equals real 3.0
    EXPECT_TRUE(a.removeValue(Value(2)));
    // After the insert and the removal of 2 the array is x, y, 3.0, which equals one built with
    // the integer 3; a shorter array is unequal.
    EXPECT_EQ(a, Value::array({"x", "y", 3}));
    EXPECT_NE(a, Value::array({"x", "y"}));
    Value d = Value::dict({{"k", 1}});
    // Setting null removes the key instead of storing a null.
    d.set("k", Value());
    EXPECT_FALSE(d.contains("k"));
}

TEST(Value, EveryChangeOfAContainerIsCounted) {
    // Made once outside the loop, so each case's dictionary holds this same array and setting it
    // again is no change.
    Value shared = Value::array();
    struct Case {
        const char* what;
        std::function<void(Value& d, Value& a)> edit;
        bool counted;
    };
    // The counter moves only when stored contents change: a real for an equal integer, -0.0 for
    // 0.0 and an equal but distinct array all count, while the same value, the same container
    // object or removing nothing do not.
    const std::vector<Case> cases = {
        {"new key", [](Value& d, Value&) { d.set("new", 1); }, true},
        {"other value", [](Value& d, Value&) { d.set("i", 2); }, true},
        {"same value", [](Value& d, Value&) { d.set("i", 1); }, false},
        {"real for an equal integer", [](Value& d, Value&) { d.set("i", 1.0); }, true},
        {"negative zero for zero", [](Value& d, Value&) { d.set("r", -0.0); }, true},
        {"same string", [](Value& d, Value&) { d.set("s", "x"); }, false},
        {"same container", [&shared](Value& d, Value&) { d.set("c", shared); }, false},
        {"equal other container", [](Value& d, Value&) { d.set("c", Value::array()); }, true},
        {"null removes", [](Value& d, Value&) { d.set("s", Value()); }, true},
        {"null for a missing key", [](Value& d, Value&) { d.set("missing", Value()); }, false},
        {"remove", [](Value& d, Value&) { d.remove("i"); }, true},
        {"remove a missing key", [](Value& d, Value&) { d.remove("missing"); }, false},
        {"clear", [](Value& d, Value&) { d.clear(); }, true},
        {"append", [](Value&, Value& a) { a.append(3); }, true},
        {"insert", [](Value&, Value& a) { a.insert(0, 3); }, true},
        {"replace", [](Value&, Value& a) { a.replace(0, 3); }, true},
        {"replace with the same", [](Value&, Value& a) { a.replace(0, 1); }, false},
        {"remove at", [](Value&, Value& a) { a.removeAt(0); }, true},
        {"remove value", [](Value&, Value& a) { a.removeValue(2); }, true},
        {"clear an empty one", [](Value&, Value&) { Value::array().clear(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Value d = Value::dict({{"i", 1}, {"r", 0.0}, {"s", "x"}, {"c", shared}});
        Value a = Value::array({1, 2});
        // The counter is global, so each case reads it just before its edit and only asks whether
        // it moved.
        const unsigned long long before = Value::mutationCount();
        c.edit(d, a);
        EXPECT_EQ(Value::mutationCount() != before, c.counted);
    }
}

// A value may be given one of the values it holds itself: the container it lets go of
// may be the last owner of the value coming in.
TEST(Value, TakingAValueItHoldsKeepsThatValue) {
    const QDateTime when(QDate(2009, 8, 28), QTime(12, 30, 15), Qt::UTC);
    const std::vector<Value> inner = {Value("text"), Value(QByteArray("\x01\x02", 2)), Value(when), Value(7), Value(2.5),
                                      Value::dict({{"k", "v"}}), Value::array({1, 2})};
    for (const Value& element : inner) {
        SCOPED_TRACE(element.debugString().toStdString());
        const Value expected = element.deepCopy();
        // Deep-copying makes the array the element's only owner, so the assignment must take the
        // value before letting go of the array, or it would read freed storage.
        Value holder = Value::array({element.deepCopy()});
        holder = (*holder.arrayStorage())[0];  // the array's only owner is `holder`
        EXPECT_EQ(holder, expected);
        Value moved = Value::dict({{"only", element.deepCopy()}});
        // Moving out of the dictionary's own entry into that dictionary is the same hazard by
        // move.
        moved = std::move(moved.dictStorage()->begin()->second);
        EXPECT_EQ(moved, expected);
        Value self = element;
        // Self-assignment must keep both the value and its type.
        self = self;
        EXPECT_EQ(self, expected);
        EXPECT_EQ(self.type(), expected.type());
    }
    EXPECT_EQ(Value(when).toDate(), when);
    EXPECT_EQ(Value(when).toDate().timeSpec(), Qt::UTC);
    // A date with a different UTC offset reads back equal to the same instant.
    EXPECT_EQ(Value(when.toOffsetFromUtc(3600)).toDate(), when);
}

// Whatever order keys come in, set, removed or named again, a dictionary answers like a
// sorted map of them: the same lookups, keys in the same order, the same equality.
TEST(Value, DictionaryAnswersLikeASortedMapWhateverTheOrderOfChanges) {
    struct Step {
        const char* key;
        int value;  // 0 removes the key
    };
    const std::vector<std::vector<Step>> cases = {
        {{"a", 1}, {"b", 2}, {"c", 3}},
        {{"c", 3}, {"b", 2}, {"a", 1}, {"Z", 9}, {"", 4}},
        {{"m", 1}, {"a", 2}, {"z", 3}, {"m", 4}, {"a", 0}, {"q", 5}, {"z", 0}, {"z", 6}},
        {{"Name", 1}, {"name", 2}, {"NAME", 3}, {"é", 4}, {"e", 5}, {"北京", 6}, {"name", 0}},
        {{"x", 1}, {"x", 0}, {"x", 0}, {"y", 2}},
    };
    // Each case applies its steps both to the dictionary and to a std::map model, so repeated
    // removal, re-adding a removed key, the empty key and keys differing only in case or accent
    // are all covered.
    for (size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(c);
        Value d = Value::dict();
        std::map<QString, int> model;
        for (const Step& s : cases[c]) {
            const QString key = QString::fromUtf8(s.key);
            d.set(key, s.value ? Value(s.value) : Value());
            if (s.value) model[key] = s.value;
            else model.erase(key);
        }
        QStringList keys;
        for (const auto& [k, v] : model) {
            keys << k;
            EXPECT_EQ(d[k].toInt(), v) << k.toStdString();
            EXPECT_TRUE(d.contains(k));
        }
        // std::map orders QString with its operator<, so keys() and the walk of the storage below
        // must follow that same order.
        EXPECT_EQ(d.keys(), keys);
        EXPECT_EQ(d.size(), model.size());
        EXPECT_FALSE(d.contains("absent"));
        QStringList walked;
        for (const auto& [k, v] : *d.dictStorage()) walked << k;
        EXPECT_EQ(walked, keys);
        // Built again in sorted order, it is equal; one value apart, it is not.
        Value sorted = Value::dict();
        for (const auto& [k, v] : model) sorted.set(k, v);
        // Equality depends only on contents, not on the order in which keys were set.
        EXPECT_EQ(d, sorted);
        EXPECT_EQ(d.deepCopy(), d);
        if (!model.empty()) {
            sorted.set(model.begin()->first, -1);
            EXPECT_NE(d, sorted);
        }
    }
}
