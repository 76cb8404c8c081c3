#include "shell/qt_string_table.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

namespace kitloom::shell {

namespace {

QHash<int, QString> ReadTable() {
    QHash<int, QString> table;
    QFile file(QStringLiteral(":/strings.json"));
    if (!file.open(QIODevice::ReadOnly)) return table;
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool isNumber = false;
        const int id = it.key().toInt(&isNumber);
        if (isNumber && it.value().isString()) table.insert(id, it.value().toString());
    }
    return table;
}

const QHash<int, QString>& Table() {
    static const QHash<int, QString> table = ReadTable();
    return table;
}

} // namespace

QString LoadString(int id) {
    return Table().value(id);
}

std::string LoadStdString(int id) {
    return LoadString(id).toStdString();
}

} // namespace kitloom::shell
