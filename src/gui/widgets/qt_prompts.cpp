#include "gui/widgets/qt_prompts.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QShowEvent>
#include <algorithm>
#include <vector>

#include "platform/program_folder.h"
#include "gui/widgets/qt_dialog_owner.h"

namespace kitloom::widgets {

using messages::Answer;
using messages::Buttons;
using messages::Icon;

namespace {

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QMessageBox::Icon ToQtIcon(Icon icon) {
    switch (icon) {
    case Icon::Error:
        return QMessageBox::Critical;
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// A sentence, as opposed to a name and its value, a path or a table row: it may wrap.
bool IsProse(const QString& line) {
    const QString end = line.trimmed().right(1);
    return end == QLatin1String(".") || end == QLatin1String("!") || end == QLatin1String("?") || end == QLatin1String(":");
}

// A count in a table: it lines up on the right.
bool IsNumber(const QString& cell) {
    static const QRegularExpression digits(QStringLiteral("^\\s*[0-9][0-9,]*\\s*$"));
    return digits.match(cell).hasMatch();
}

// Lets a long path break after each separator.
QString BreakablePaths(QString text) {
    text.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\u200B"));
    return text;
}

// QMessageBox wraps any text wider than about 500 pixels, inside paths too, and draws a
// tab as a space, so the summaries lose their lines and their columns. This box lays its
// text out itself: a label for each line, and a line with tabs as a table row, each run of
// tabs starting the next column, a count set on the right of its column; the columns start
// at one x for every line. Names, paths and table rows never wrap; a sentence longer than a
// readable width (ReadableCharacters) wraps at that width. The box is as wide as its widest
// line that does not wrap, up to the width of the screen; only a line wider than the screen
// wraps, after a path separator where it can.
class MessageBox : public QMessageBox {
public:
    static constexpr int ReadableCharacters = 72;

    MessageBox(Icon icon, const QString& title, const QString& text, StandardButtons buttons, QWidget* owner)
        : QMessageBox(icon, title, text, buttons, owner) {
        setTextFormat(Qt::PlainText);
        stockLabel = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        lines = new QWidget(this);
        auto* grid = new QGridLayout(lines);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setVerticalSpacing(0);
        grid->setHorizontalSpacing(2 * fontMetrics().horizontalAdvance(QLatin1Char(' ')));
        static const QRegularExpression tabs(QStringLiteral("\t+"));
        std::vector<QStringList> rows;
        qsizetype columns = 2;
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            rows.push_back(line.split(tabs));
            columns = std::max(columns, rows.back().size());
        }
        grid->setColumnStretch(static_cast<int>(columns) - 1, 1);
        const int readable = ReadableCharacters * fontMetrics().averageCharWidth();
        for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
            const QStringList& cells = rows[static_cast<std::size_t>(row)];
            if (cells.size() == 1) {
                QLabel* label = AddLabel(cells.front());
                if (IsProse(cells.front()) && label->sizeHint().width() > readable) {
                    label->setText(BreakablePaths(cells.front()));
                    label->setWordWrap(true);
                    label->setMinimumWidth(readable);
                    readableWrap = true;
                }
                grid->addWidget(label, row, 0, 1, static_cast<int>(columns));
                continue;
            }
            for (int cell = 0; cell < cells.size(); ++cell) {
                QLabel* label = AddLabel(cells[cell]);
                if (IsNumber(cells[cell])) label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                const int span = cell + 1 == cells.size() ? static_cast<int>(columns) - cell : 1;
                grid->addWidget(label, row, cell, 1, span);
            }
        }
        if (readableWrap) AskHeightForWidth();
        Place();
    }

protected:
    bool event(QEvent* event) override {
        const bool handled = QMessageBox::event(event);
        // QMessageBox has just sized itself again, within its own limits.
        if (event->type() == QEvent::LayoutRequest) Fit();
        return handled;
    }

    void changeEvent(QEvent* event) override {
        QMessageBox::changeEvent(event);
        // A new style makes QMessageBox build its layout again, with its own label.
        if (event->type() == QEvent::StyleChange) Place();
    }

    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        WrapLinesWiderThanTheScreen();
        Fit();
        // Centred again over the owner, now that the size is known.
        if (!event->spontaneous()) adjustPosition(parentWidget());
    }

private:
    QLabel* AddLabel(const QString& text) {
        auto* label = new QLabel(text, lines);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(false);
        if (stockLabel != nullptr) label->setTextInteractionFlags(stockLabel->textInteractionFlags());
        // An empty line keeps its height.
        label->setMinimumHeight(label->fontMetrics().height());
        labels.push_back(label);
        return label;
    }

    void Place() {
        if (stockLabel == nullptr || layout() == nullptr || layout()->indexOf(lines) >= 0) return;
        delete layout()->replaceWidget(stockLabel, lines);
        stockLabel->hide();
    }

    int Room() const {
        const QScreen* where = screen();
        if (where == nullptr) return QWIDGETSIZE_MAX;
        return where->availableGeometry().width() - (frameGeometry().width() - geometry().width());
    }

    void WrapLinesWiderThanTheScreen() {
        layout()->activate();
        if (layout()->totalMinimumSize().width() <= Room()) return;
        wrapped = true;
        for (QLabel* label : labels) {
            if (label->wordWrap()) continue;
            // A zero-width space after each separator lets a path break there.
            label->setText(BreakablePaths(label->text()));
            label->setWordWrap(true);
        }
        AskHeightForWidth();
    }

    // The box's layout then asks the lines how tall they are at its width.
    void AskHeightForWidth() {
        QSizePolicy policy = lines->sizePolicy();
        policy.setHeightForWidth(true);
        lines->setSizePolicy(policy);
    }

    void Fit() {
        if (!isVisible()) return;
        layout()->activate();
        const int width =
            wrapped ? Room() : std::min(std::max(this->width(), layout()->totalMinimumSize().width()), Room());
        const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width)
                                                         : layout()->totalMinimumSize().height();
        setFixedSize(width, height);
        QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
    }

    QLabel* stockLabel = nullptr; // QMessageBox's own; it keeps the text but stays hidden
    QWidget* lines = nullptr;
    std::vector<QLabel*> labels;
    bool wrapped = false;       // the longest line is wider than the screen
    bool readableWrap = false;  // a sentence wraps at the readable width
};

} // namespace

Answer QtPrompts::Show(std::string_view text, std::string_view caption, Icon icon, Buttons buttons) {
    const QString title = caption.empty() ? QString::fromStdString(platform::ApplicationTitle()) : FromUtf8(caption);
    MessageBox box(ToQtIcon(icon), title, FromUtf8(text),
                   buttons == Buttons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, DialogOwner());
    const int pressed = box.exec();
    if (buttons == Buttons::Ok) return Answer::Ok;
    return pressed == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

} // namespace kitloom::widgets
