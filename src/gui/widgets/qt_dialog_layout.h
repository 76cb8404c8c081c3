#pragma once
// Dialog layouts as data. Each window's layout is a JSON file under resources/layouts
// (compiled in at ":/layouts/<name>.json"): a title, a client size in dialog units and the
// controls in tab order, each with a kind, a text, x/y/width/height in dialog units and
// style flags. A control that code looks up also has a numeric "id" and a "name":
//
//     {"id": 1020, "name": "GameList", "kind": "combo", "rect": [20, 63, 169, 67]}
//
// The layout is the one place its identifiers are written. At configure time CMake turns
// each layout's names into an enum (src/gui/widgets/layout_ids.cmake), so main_window.json
// gives "layouts/main_window_control.h" with layouts::MainWindowControl::GameList = 1020.
// A window builds itself from its layout and finds each control as the widget type it
// needs:
//
//     DialogForm form;
//     form.Build(*this, QStringLiteral(":/layouts/main_window.json"));
//     QComboBox* gameList = form.Get<QComboBox>(layouts::MainWindowControl::GameList);
//
// A layout that is missing or malformed, and a control that the code asks for but the
// layout lacks or makes as another widget type, throw LayoutError at once, naming the
// layout and the control. Windows look up every control they use while they are being
// built, so a layout that does not match its window's code fails as that window is
// constructed, never later behind a click.
//
// "{version}" in a title or text stands for the program's version (KITLOOM_VERSION).
// Identifiers 1 and 2 are the dialog's OK and Cancel: a button with one of them accepts
// or rejects the dialog. Enter runs the focused push or hover button, which shows as the
// default while it has the focus; on any other control Enter runs the "default" button,
// and does nothing in a layout without one.
// Kinds: "label", "group", "button", "hover" (HoverButton), "combo" (drop-down list, no
// typing; its height is that of the box and its dropped list together), "check", "list", "picture" (QLabel with the "image" resource), "updown"
// (UpDownWidget, or your own widget through SetFactory before Build).
// Styles: "disabled", "default" (default push button), "center", "right", "nowrap",
// "noprefix", "notify", "sunken", "border", "noselect", "vscroll", "hscroll" (a list
// scrolls sideways to its widest line); on the dialog itself
// "minimize" adds a minimise box.
#include <QDialog>
#include <QFont>
#include <QHash>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace kitloom::widgets {

// A window's layout does not match what its code needs. Nothing catches it inside the
// windows: the program reports it and ends.
class LayoutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class ControlKind { Label, GroupBox, PushButton, HoverButton, DropDownList, CheckBox, ListBox, Picture, UpDown };

struct ControlLayout {
    int id = -1; // -1: a control that no code looks up (frames, captions)
    ControlKind kind = ControlKind::Label;
    QString text;
    QRect units;
    QStringList style;
    QString image; // pictures only: a resource path
    bool Has(const char* flag) const { return style.contains(QLatin1String(flag)); }
};

struct DialogLayout {
    QString source; // the file it was read from, for messages; empty when built in code
    QString title;
    QSize units;
    QString fontFamily = QStringLiteral("MS Sans Serif");
    int fontPoints = 8;
    QStringList style;
    std::vector<ControlLayout> controls; // in tab order
};

// Throws LayoutError when the file cannot be read or is not a well-formed layout.
DialogLayout LoadDialogLayout(const QString& path);

// Pixels per dialog unit, from the dialog font: a horizontal unit is a quarter of the
// font's average character width, a vertical unit an eighth of its height. Windows keep
// their proportions whatever font the system substitutes.
struct DialogUnits {
    int baseX = 6;
    int baseY = 13;
    static DialogUnits ForFont(const QFont& font);
    int X(int units) const;
    int Y(int units) const;
    QRect ToPixels(const QRect& units) const;
};

class DialogForm {
public:
    using Factory = std::function<QWidget*(const ControlLayout&, QWidget* parent)>;

    // Replaces the widget made for one kind, e.g. a window's own spinner.
    void SetFactory(ControlKind kind, Factory factory);

    // Sets the dialog's title, font, flags and fixed size and creates its controls in tab
    // order. Throws LayoutError, before the dialog is touched, when the layout cannot be
    // read or two of its controls share an identifier.
    void Build(QDialog& dialog, const QString& layoutPath);
    void Build(QDialog& dialog, const DialogLayout& layout);

    // The control with this identifier as a T; never null. Throws LayoutError when the
    // layout has no such control or made it as another type.
    template <class T, class Id>
        requires std::is_enum_v<Id>
    T* Get(Id id) const {
        const char* name = "";
        if constexpr (requires { ControlName(id); }) name = ControlName(id);
        return qobject_cast<T*>(Find(static_cast<int>(id), name, T::staticMetaObject));
    }

    const DialogUnits& Units() const { return units; }

private:
    QWidget* Make(const ControlLayout& control, QWidget* parent) const;
    QWidget* Find(int id, const char* name, const QMetaObject& type) const;

    QString source;
    QHash<int, QWidget*> controls;
    QHash<int, Factory> factories;
    DialogUnits units;
};

} // namespace kitloom::widgets
