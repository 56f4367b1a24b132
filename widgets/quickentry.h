#pragma once
#include <functional>

class QAbstractItemView;
class QComboBox;
class QLineEdit;
class QString;
class QWidget;

// Where the keys of a quick clerk go: to the cell just clicked, to the box after the item just chosen, and never to
// a control that a late step of a window would give the focus to after the clerk has moved on.
namespace widgets {

// A click on the current cell of an editable grid opens its editor once a double click can no longer follow, as the
// view's SelectedClicked does; but keys typed meanwhile are not lost (the view's own wait drops them): the first one
// opens the editor with itself in it. The wait opens nothing once the focus has left the grid or another cell has
// become current. The grid's edit triggers leave SelectedClicked out; while they are NoEditTriggers a click opens
// nothing.
void editOnClick(QAbstractItemView* grid);

// An item chosen in the open list of the drop-down `box` (a click, or Enter there) moves the focus on as Enter
// would: to `next`, or else to the next control of the window's tab order, so that what is typed next goes there and
// not into the chosen text. ↓, ↑ and the wheel on the closed box step through its items and leave the focus on it.
void moveOnWhenChosen(QComboBox* box, QWidget* next = nullptr);
// `chosen` runs for an item chosen in the open list of `box` (a click, or Enter there, or Enter in an editable box),
// never for a step of the arrows, a letter or the wheel on the closed box (`stepped` runs for those).
void onChosen(QComboBox* box, std::function<void()> chosen, std::function<void()> stepped = {});
// ↓ and ↑ step through the items of the closed `box` from wherever it stands: a box that shows none of its items
// (blank, or a text of its own) gives its first item. Every box of moveOnWhenChosen() and onChosen() does so.
void stepWithArrows(QComboBox* box);
// The same for every drop-down of `window`, those made after this call included (they are taken at each showing).
void moveOnFromEveryChoice(QWidget* window);

// Puts a proposed `text` into `box` (a name the clerk will most often change): while the clerk has not edited it, the
// whole text is selected whenever the box takes the focus, by Tab or by a click (the click that gives the focus
// selects rather than placing the caret), so that what is typed replaces it. A text edited by the clerk is the
// clerk's, and a click in it places the caret as usual.
void propose(QLineEdit* box, const QString& text);

// A code box from which the window fills itself (a model, a goods): Enter in `box` runs `fill`, and so does leaving
// it by Tab, Backtab or a click elsewhere with a code typed since the last fill; the focus then goes where the clerk
// sent it, and `fill` runs once it has arrived there. `fill` answers whether it filled: a code it refused (nothing
// found, the window not ready) is tried again when the box is left again; a code filled is not filled again.
void fillFromCode(QLineEdit* box, std::function<bool()> fill);

} // namespace widgets
