#pragma once
// The rule of the preference pages' number fields as the user types: an emptied field
// shows the stored value again, digits are held between the minimum and the maximum
// (a number too long for any integer counts as above the maximum), and a typed
// character that is not a digit is taken back.
#include <QString>

namespace DigitFilter {

// True when the text is not empty and holds only the digits 0 to 9 (no sign).
bool checkSignedNumber(const QString& text);

// What the field shows after the user typed `typed`.
QString filteredText(const QString& typed, int minimum, int maximum, int stored);

// The field's value: its leading digits, held between the minimum and the maximum.
int valueOf(const QString& text, int minimum, int maximum);

}  // namespace DigitFilter
