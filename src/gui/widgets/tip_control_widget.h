#pragma once
// The tooltips of one window. Each window owns one TipControl and registers its controls:
//
//     tips.AddTip(imageButton, messages::StringId::ImageButtonTip);   // from the string table
//     tips.AddTip(imageLabel, QString::fromStdString(imagePath));
//
// A control holds at most one registration: adding it again replaces its text. The
// TipControl watches the registered controls itself; a disabled control shows no tip.
#include <QHash>
#include <QObject>
#include <QString>

#include "messages/string_table.h"

class QWidget;

namespace kitloom::widgets {

class TipControl : public QObject {
    Q_OBJECT
public:
    explicit TipControl(QObject* parent = nullptr) : QObject(parent) {}

    void AddTip(QWidget* control, const QString& text);
    void AddTip(QWidget* control, messages::StringId text);

    // The registered text; empty when the control has none.
    QString TipFor(const QWidget* control) const;
    int Count() const { return static_cast<int>(tips.size()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QHash<const QObject*, QString> tips;
};

} // namespace kitloom::widgets
