#pragma once
// The rules of the trailer page's element list, apart from any widget: the page begins
// with its header and ends with its footer; new elements go in just above the footer;
// neither end is ever removed, dragged, or passed by a drop; a theme change gives every
// element the theme's style. The list is a Value array of element dictionaries, shared
// with the trailer folder (changes made here are in the list it saves).
#include "platform/Value.h"

#include <QByteArray>
#include <QString>
#include <QVector>

class TrailerFolder;

namespace TrailerPageList {

// The MIME type of dragged page elements (a property list: an array of element dictionaries).
inline constexpr const char* kDragType = "application/x-ZTDragAndDropWebTemplate";

// The kinds the add menu makes, by menu tag.
enum AddTag { AddTitle = 0, AddPoster = 1, AddMovie = 2, AddStoryboard = 3, AddCustom = 4 };

bool isEnd(const Value& element);  // the header or the footer

// A new element for the add menu's tag in the folder's current theme, with what the
// item and the folder know already (rating, poster, movie size); null for another tag.
Value newElement(int tag, const TrailerFolder& folder);
// Inserts before the last element (the footer); appends to an empty list. Returns the index.
int insertElement(Value& list, const Value& element);

// The selected rows that may be removed (neither end), ascending.
QVector<int> removableIndexes(const Value& list, const QVector<int>& selection);
// Removes those rows; the number removed.
int removeElements(Value& list, const QVector<int>& selection);

// The rows a drag carries: the selection without the first and the last row and
// without the header and the footer wherever they stand, ascending.
QVector<int> draggableIndexes(const Value& list, const QVector<int>& selection);
// The dragged elements as the drag's data; empty when nothing may be dragged.
QByteArray dragData(const Value& list, const QVector<int>& selection);
// A drop at `index` lands between the header and the footer: 1 <= index < count.
bool canDropAt(const Value& list, int index);
// Moves the selected elements (the ends excepted) to `index`, in their former order.
// Returns the rows they occupy afterwards; empty (nothing moved) when the drop is refused.
QVector<int> moveElements(Value& list, const QVector<int>& selection, int index);

// Every element takes the theme's style.
void applyTheme(Value& list, int theme);

}  // namespace TrailerPageList
