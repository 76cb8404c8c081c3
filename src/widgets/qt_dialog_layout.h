#pragma once
// Dialog layouts as data. Each window's layout is a JSON file under resources/layouts
// (compiled in at ":/layouts/<name>.json"): a title, a client size in dialog units and the
// controls in tab order, each with an identifier, a kind, a text, x/y/width/height in
// dialog units and style flags. A window builds itself from it and finds its controls by
// identifier:
//
//     DialogForm form;
//     form.Build(*this, QStringLiteral(":/layouts/main_window.json"));
//     auto* gameList = form.ControlAs<QComboBox>(1020);
//
// Kinds: "label", "group", "button", "hover" (HoverButton), "combo" (drop-down list, no
// typing), "check", "list", "picture" (QLabel with the "image" resource), "updown"
// (UpDownWidget, or your own widget through SetFactory before Build).
// Styles: "disabled", "default" (default push button), "center", "right", "nowrap",
// "noprefix", "notify", "sunken", "border", "noselect", "vscroll"; on the dialog itself
// "minimize" adds a minimise box.
#include <QDialog>
#include <QFont>
#include <QHash>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace kitloom::widgets {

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
    QString title;
    QSize units;
    QString fontFamily = QStringLiteral("MS Sans Serif");
    int fontPoints = 8;
    QStringList style;
    std::vector<ControlLayout> controls; // in tab order
};

// Nothing when the file is missing or not a layout.
std::optional<DialogLayout> LoadDialogLayout(const QString& path);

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

    // Replaces the widget made for one kind, e.g. the composer's own spinner.
    void SetFactory(ControlKind kind, Factory factory);

    // Sets the dialog's title, font, flags and fixed size and creates its controls in tab
    // order. False when the layout cannot be read; the dialog then stays empty.
    bool Build(QDialog& dialog, const QString& layoutPath);
    bool Build(QDialog& dialog, const DialogLayout& layout);

    // The control with this identifier; nullptr when there is none.
    QWidget* Control(int id) const { return controls.value(id, nullptr); }
    template <class T> T* ControlAs(int id) const { return qobject_cast<T*>(Control(id)); }

    const DialogUnits& Units() const { return units; }

private:
    QWidget* Make(const ControlLayout& control, QWidget* parent) const;

    QHash<int, QWidget*> controls;
    QHash<int, Factory> factories;
    DialogUnits units;
};

} // namespace kitloom::widgets
