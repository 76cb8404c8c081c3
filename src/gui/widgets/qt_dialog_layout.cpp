#include "gui/widgets/qt_dialog_layout.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QIcon>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <optional>

#include "platform/version.h"
#include "gui/widgets/hover_button_widget.h"
#include "gui/widgets/up_down_widget.h"

namespace kitloom::widgets {

namespace {

std::optional<ControlKind> KindFromName(const QString& name) {
    static const QHash<QString, ControlKind> kinds = {
        {QStringLiteral("label"), ControlKind::Label},         {QStringLiteral("group"), ControlKind::GroupBox},
        {QStringLiteral("button"), ControlKind::PushButton},   {QStringLiteral("hover"), ControlKind::HoverButton},
        {QStringLiteral("combo"), ControlKind::DropDownList},  {QStringLiteral("check"), ControlKind::CheckBox},
        {QStringLiteral("list"), ControlKind::ListBox},        {QStringLiteral("picture"), ControlKind::Picture},
        {QStringLiteral("updown"), ControlKind::UpDown},
    };
    const auto it = kinds.find(name);
    if (it == kinds.end()) return std::nullopt;
    return *it;
}

// Layouts write the program's version as "{version}", so it is set in one place.
QString WithVersion(QString text) {
    return text.replace(QLatin1String("{version}"), QLatin1String(KITLOOM_VERSION));
}

[[noreturn]] void Fail(const QString& source, const QString& what) {
    const QString layout = source.isEmpty() ? QStringLiteral("Layout built in code")
                                            : QStringLiteral("Layout \"%1\"").arg(source);
    throw LayoutError(QStringLiteral("%1: %2").arg(layout, what).toStdString());
}

// `count` whole numbers, or nothing.
std::optional<std::vector<int>> Numbers(const QJsonValue& value, qsizetype count) {
    const QJsonArray array = value.toArray();
    if (!value.isArray() || array.size() != count) return std::nullopt;
    std::vector<int> numbers;
    for (const QJsonValue& item : array) {
        if (!item.isDouble()) return std::nullopt;
        numbers.push_back(item.toInt());
    }
    return numbers;
}

QStringList ToStringList(const QJsonValue& value) {
    QStringList list;
    for (const QJsonValue& item : value.toArray()) list << item.toString();
    return list;
}

// MulDiv as the dialog manager does it: rounded to the nearest pixel.
int Scale(int units, int base, int divisor) {
    return (units * base + divisor / 2) / divisor;
}

Qt::Alignment LabelAlignment(const ControlLayout& control) {
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (control.Has("center")) horizontal = Qt::AlignHCenter;
    if (control.Has("right")) horizontal = Qt::AlignRight;
    return horizontal | Qt::AlignTop;
}

void ApplyFrame(QFrame& frame, const ControlLayout& control) {
    if (control.Has("sunken")) {
        frame.setFrameStyle(QFrame::Panel | QFrame::Sunken);
        frame.setLineWidth(control.Has("border") ? 2 : 1);
    } else if (control.Has("border")) {
        frame.setFrameStyle(QFrame::Box | QFrame::Plain);
    }
}

// Enter as in Windows dialogs: a focused button takes Enter and shows as the default while
// it has the focus; elsewhere Enter goes to the layout's default button, if it has one.
// Qt's autoDefault would do the first half, but in a layout without a default it also
// makes the first push button the default when the dialog shows. So every push button
// keeps autoDefault off and the default follows the focus here instead.
class DefaultFollowsFocus : public QObject {
public:
    DefaultFollowsFocus(QPushButton* layoutDefault, QObject* parent)
        : QObject(parent), layoutDefault(layoutDefault) {}

    void Watch(QAbstractButton& button) { button.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool in = event->type() == QEvent::FocusIn;
        if (!in && event->type() != QEvent::FocusOut) return false;
        // A drop-down or menu taking the focus for a moment changes nothing.
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason) return false;
        // qobject_cast, not a cast: a dialog being destroyed sends focus events from buttons
        // that are no longer push buttons, and then none is.
        auto* push = qobject_cast<QPushButton*>(watched);
        auto* mainDefault = qobject_cast<QPushButton*>(layoutDefault.data());
        if (in) {
            // Making one push button the default takes it from every other one.
            if (push != nullptr)
                push->setDefault(true);
            else if (mainDefault != nullptr)
                mainDefault->setDefault(false);
        } else if (mainDefault != nullptr) {
            mainDefault->setDefault(true);
        } else if (push != nullptr) {
            push->setDefault(false);
        }
        return false;
    }

private:
    QPointer<QObject> layoutDefault;
};

// A drop-down list that drops as far as its layout says: the layout's height covers the
// closed box and the list under it. Most styles drop a menu as tall as the screen instead,
// whatever maxVisibleItems says; "combobox-popup: 0" asks them for a plain list with a
// scroll bar, in which typing still jumps to an entry.
class DropDownList : public QComboBox {
public:
    DropDownList(int layoutHeight, QWidget* parent) : QComboBox(parent), layoutHeight(layoutHeight) {
        setEditable(false);
        setStyleSheet(QStringLiteral("combobox-popup: 0"));
        view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }

    void showPopup() override {
        // Rows are measured as the list will draw them, in case the font changed since.
        const int row = std::max(1, count() > 0 ? view()->sizeHintForRow(0) : fontMetrics().height());
        int frames = 2 * view()->frameWidth();
        if (const auto* container = qobject_cast<const QFrame*>(view()->parentWidget()))
            frames += 2 * container->frameWidth();
        setMaxVisibleItems(std::max(1, (layoutHeight - height() - frames) / row));
        QComboBox::showPopup();
    }

private:
    int layoutHeight; // pixels
};

// A picture at the size it was drawn, or scaled down to fit its frame keeping its
// proportions if it is larger, in as many pixels as the screen has for that size: on a
// screen scaled by 2, QIcon takes the "@2x" picture beside the file.
void ShowPicture(QLabel& picture, const QString& path) {
    const QSize drawn = QPixmap(path).size();
    if (drawn.isEmpty()) return;
    QSize size = drawn;
    const QSize room = picture.contentsRect().size();
    if (!room.isEmpty() && (drawn.width() > room.width() || drawn.height() > room.height()))
        size = drawn.scaled(room, Qt::KeepAspectRatio);
    picture.setPixmap(QIcon(path).pixmap(size, picture.devicePixelRatioF()));
}

} // namespace

DialogLayout LoadDialogLayout(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) Fail(path, QStringLiteral("cannot be read (%1)").arg(file.errorString()));
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parse);
    if (parse.error != QJsonParseError::NoError)
        Fail(path, QStringLiteral("is not JSON (%1 at offset %2)").arg(parse.errorString()).arg(parse.offset));
    if (!document.isObject()) Fail(path, QStringLiteral("is not a JSON object"));
    const QJsonObject root = document.object();

    DialogLayout layout;
    layout.source = path;
    layout.title = WithVersion(root.value(QStringLiteral("title")).toString());
    const auto size = Numbers(root.value(QStringLiteral("size")), 2);
    if (!size) Fail(path, QStringLiteral("\"size\" is not [width, height]"));
    layout.units = QSize((*size)[0], (*size)[1]);
    if (root.contains(QStringLiteral("font"))) layout.fontFamily = root.value(QStringLiteral("font")).toString();
    if (root.contains(QStringLiteral("points"))) layout.fontPoints = root.value(QStringLiteral("points")).toInt(8);
    layout.style = ToStringList(root.value(QStringLiteral("style")));

    const QJsonValue controls = root.value(QStringLiteral("controls"));
    if (!controls.isArray()) Fail(path, QStringLiteral("\"controls\" is not a list"));
    int index = 0;
    for (const QJsonValue& item : controls.toArray()) {
        const QString which = QStringLiteral("control %1 in tab order").arg(index++);
        if (!item.isObject()) Fail(path, which + QStringLiteral(" is not an object"));
        const QJsonObject object = item.toObject();
        const QString kindName = object.value(QStringLiteral("kind")).toString();
        const auto kind = KindFromName(kindName);
        if (!kind) Fail(path, which + QStringLiteral(" has the unknown kind \"%1\"").arg(kindName));
        const auto rect = Numbers(object.value(QStringLiteral("rect")), 4);
        if (!rect) Fail(path, which + QStringLiteral(": \"rect\" is not [x, y, width, height]"));
        const QJsonValue id = object.value(QStringLiteral("id"));
        if (!id.isUndefined() && !id.isDouble()) Fail(path, which + QStringLiteral(": \"id\" is not a number"));
        ControlLayout control;
        control.id = id.toInt(-1);
        control.kind = *kind;
        control.text = WithVersion(object.value(QStringLiteral("text")).toString());
        control.units = QRect((*rect)[0], (*rect)[1], (*rect)[2], (*rect)[3]);
        control.style = ToStringList(object.value(QStringLiteral("style")));
        control.image = object.value(QStringLiteral("image")).toString();
        layout.controls.push_back(std::move(control));
    }
    return layout;
}

DialogUnits DialogUnits::ForFont(const QFont& font) {
    const QFontMetrics metrics(font);
    // The average width of the 52 letters, rounded the way the dialog manager rounds it.
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    DialogUnits units;
    units.baseX = std::max(1, (letters / 26 + 1) / 2);
    units.baseY = std::max(1, metrics.height());
    return units;
}

int DialogUnits::X(int value) const {
    return Scale(value, baseX, 4);
}

int DialogUnits::Y(int value) const {
    return Scale(value, baseY, 8);
}

QRect DialogUnits::ToPixels(const QRect& value) const {
    return QRect(X(value.x()), Y(value.y()), X(value.width()), Y(value.height()));
}

void DialogForm::SetFactory(ControlKind kind, Factory factory) {
    factories.insert(static_cast<int>(kind), std::move(factory));
}

void DialogForm::Build(QDialog& dialog, const QString& layoutPath) {
    Build(dialog, LoadDialogLayout(layoutPath));
}

void DialogForm::Build(QDialog& dialog, const DialogLayout& layout) {
    QHash<int, bool> seen;
    for (const ControlLayout& control : layout.controls) {
        if (control.id < 0) continue;
        if (seen.contains(control.id))
            Fail(layout.source, QStringLiteral("two controls have the identifier %1").arg(control.id));
        seen.insert(control.id, true);
    }
    source = layout.source;

    QFont font(layout.fontFamily, layout.fontPoints);
    font.setStyleHint(QFont::SansSerif);
    dialog.setFont(font);
    units = DialogUnits::ForFont(dialog.font());

    dialog.setWindowTitle(layout.title);
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowCloseButtonHint;
    if (layout.style.contains(QStringLiteral("minimize"))) flags |= Qt::WindowMinimizeButtonHint;
    dialog.setWindowFlags(flags);
    dialog.setFixedSize(units.X(layout.units.width()), units.Y(layout.units.height()));

    QWidget* previous = nullptr;
    std::vector<QAbstractButton*> buttons;
    QPushButton* layoutDefault = nullptr;
    for (const ControlLayout& control : layout.controls) {
        QWidget* widget = Make(control, &dialog);
        if (control.kind == ControlKind::PushButton || control.kind == ControlKind::HoverButton) {
            if (auto* button = qobject_cast<QAbstractButton*>(widget)) buttons.push_back(button);
            if (auto* push = qobject_cast<QPushButton*>(widget); push && push->isDefault()) layoutDefault = push;
        }
        widget->setGeometry(units.ToPixels(control.units));
        if (control.kind == ControlKind::DropDownList) {
            // The template's height is that of the dropped list; the closed box is one line.
            const int closed = widget->sizeHint().height();
            widget->setGeometry(units.X(control.units.x()), units.Y(control.units.y()), units.X(control.units.width()),
                                closed);
        }
        if (control.kind == ControlKind::CheckBox) {
            // The indicator and a substitute font can be wider than the template allowed for;
            // a check box keeps its whole text rather than clip it.
            widget->resize(std::max(widget->width(), widget->sizeHint().width()), widget->height());
        }
        if (control.kind == ControlKind::GroupBox) widget->lower(); // frames lie behind what they frame
        if (control.kind == ControlKind::Picture) ShowPicture(*static_cast<QLabel*>(widget), control.image);
        // The platform's default handling of the OK and Cancel commands.
        if (auto* button = qobject_cast<QAbstractButton*>(widget); button && (control.id == 1 || control.id == 2)) {
            QObject::connect(button, &QAbstractButton::clicked, &dialog,
                             [&dialog, id = control.id] { id == 1 ? dialog.accept() : dialog.reject(); });
        }
        if (control.Has("disabled")) widget->setEnabled(false);
        if (control.id >= 0) controls.insert(control.id, widget);
        if (widget->focusPolicy() & Qt::TabFocus) {
            if (previous) QWidget::setTabOrder(previous, widget);
            previous = widget;
        }
    }
    auto* enterKey = new DefaultFollowsFocus(layoutDefault, &dialog);
    for (QAbstractButton* button : buttons) enterKey->Watch(*button);
}

QWidget* DialogForm::Find(int id, const char* name, const QMetaObject& type) const {
    const QString which =
        *name != '\0' ? QStringLiteral("%1 (%2)").arg(QLatin1String(name)).arg(id) : QString::number(id);
    QWidget* control = controls.value(id, nullptr);
    if (control == nullptr) Fail(source, QStringLiteral("no control ") + which);
    if (!control->metaObject()->inherits(&type)) {
        const QLatin1String made(control->metaObject()->className());
        Fail(source, QStringLiteral("control %1 is a %2, not a %3").arg(which, made, QLatin1String(type.className())));
    }
    return control;
}

QWidget* DialogForm::Make(const ControlLayout& control, QWidget* parent) const {
    if (const auto it = factories.find(static_cast<int>(control.kind)); it != factories.end() && *it) {
        if (QWidget* widget = (*it)(control, parent)) return widget;
    }
    switch (control.kind) {
    case ControlKind::Label: {
        auto* label = new QLabel(control.text, parent);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(LabelAlignment(control));
        label->setWordWrap(!control.Has("nowrap"));
        ApplyFrame(*label, control);
        return label;
    }
    case ControlKind::GroupBox:
        return new QGroupBox(control.text, parent);
    case ControlKind::PushButton: {
        auto* button = new QPushButton(control.text, parent);
        button->setAutoDefault(false);
        if (control.Has("default")) button->setDefault(true);
        return button;
    }
    case ControlKind::HoverButton: {
        auto* button = new HoverButton(parent);
        button->setText(control.text);
        return button;
    }
    case ControlKind::DropDownList:
        return new DropDownList(units.Y(control.units.height()), parent);
    case ControlKind::CheckBox:
        return new QCheckBox(control.text, parent);
    case ControlKind::ListBox: {
        auto* list = new QListWidget(parent);
        list->setSortingEnabled(false);
        if (control.Has("noselect")) list->setSelectionMode(QAbstractItemView::NoSelection);
        list->setVerticalScrollBarPolicy(control.Has("vscroll") ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        list->setHorizontalScrollBarPolicy(control.Has("hscroll") ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        // A line too wide is clipped at the edge or scrolled to, never shortened to "...".
        list->setTextElideMode(Qt::ElideNone);
        if (!control.Has("sunken") && !control.Has("border")) list->setFrameStyle(QFrame::NoFrame);
        return list;
    }
    case ControlKind::Picture: {
        auto* picture = new QLabel(parent);
        picture->setAlignment(control.Has("center") ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
        ApplyFrame(*picture, control);
        return picture;
    }
    case ControlKind::UpDown:
        return new UpDownWidget(parent);
    }
    return new QWidget(parent);
}

} // namespace kitloom::widgets
