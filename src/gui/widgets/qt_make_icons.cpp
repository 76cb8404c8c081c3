// Draws the program's icons and logo into PNG files: icons/128.png (application icon),
// icons/151.png (the 16 by 16 open-folder icon of the hover buttons) and icons/136.png
// (the logo), and a "@2x" picture of twice the size beside each one the windows draw, for
// screens scaled by 2 (QIcon picks it up by its name); the application icon for the
// desktop in every size its icon theme asks for (icons/hicolor/<size>/org.kitloom.Kitloom.png),
// and the Windows program's icon (icons/kitloom.ico). Run it when the pictures change
// and commit the files:
//     cmake --build <build> --target kitloom_make_icons && <build>/src/gui/widgets/kitloom_make_icons resources/icons
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "platform/version.h"

namespace {

// A short-sleeved shirt with a stripe down the front, inside `box`.
QPainterPath ShirtPath(const QRectF& box) {
    const auto at = [&box](double x, double y) { return QPointF(box.left() + x * box.width(), box.top() + y * box.height()); };
    QPainterPath path;
    path.moveTo(at(0.36, 0.06));
    path.quadTo(at(0.50, 0.20), at(0.64, 0.06));
    path.lineTo(at(0.98, 0.24));
    path.lineTo(at(0.86, 0.46));
    path.lineTo(at(0.76, 0.40));
    path.lineTo(at(0.76, 0.96));
    path.lineTo(at(0.24, 0.96));
    path.lineTo(at(0.24, 0.40));
    path.lineTo(at(0.14, 0.46));
    path.lineTo(at(0.02, 0.24));
    path.closeSubpath();
    return path;
}

void DrawShirt(QPainter& painter, const QRectF& box, const QColor& body, const QColor& stripe) {
    const QPainterPath shirt = ShirtPath(box);
    painter.setPen(QPen(QColor(20, 30, 60), std::max(1.0, box.width() / 32.0)));
    painter.setBrush(body);
    painter.drawPath(shirt);
    painter.save();
    painter.setClipPath(shirt);
    painter.fillRect(QRectF(box.left() + box.width() * 0.44, box.top(), box.width() * 0.12, box.height()), stripe);
    painter.restore();
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shirt);
}

QImage ApplicationIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, 0, size);
    background.setColorAt(0, QColor(46, 139, 87));
    background.setColorAt(1, QColor(20, 90, 50));
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawRoundedRect(QRectF(1, 1, size - 2, size - 2), size / 6.0, size / 6.0);
    // The pitch's halfway line and centre circle behind the shirt.
    painter.setPen(QPen(QColor(255, 255, 255, 110), size / 40.0));
    painter.drawLine(QPointF(size / 2.0, 2), QPointF(size / 2.0, size - 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(size / 2.0, size / 2.0), size / 4.0, size / 4.0);
    DrawShirt(painter, QRectF(size * 0.14, size * 0.16, size * 0.72, size * 0.70), QColor(30, 80, 200), QColor(250, 250, 250));
    return image;
}

// 16 by 16, drawn pixel-exact with a handful of colours so it stays crisp. `scale` 2 draws
// the same folder on a grid of 32 by 32, where its slanted flap gets the finer steps.
QImage OpenFolderIcon(int scale) {
    QImage image(16 * scale, 16 * scale, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(scale, scale);
    const QColor outline(96, 64, 0), back(224, 176, 48), front(255, 216, 96), paper(255, 255, 255);
    // Back of the folder with its tab.
    painter.fillRect(1, 3, 5, 2, back);
    painter.fillRect(1, 4, 12, 9, back);
    painter.fillRect(1, 2, 5, 1, outline);
    painter.fillRect(6, 3, 7, 1, outline);
    painter.fillRect(0, 3, 1, 11, outline);
    painter.fillRect(13, 4, 1, 3, outline);
    // A sheet of paper sticking out.
    painter.fillRect(3, 5, 9, 3, paper);
    // The open front flap, slanted. A one-pixel pen draws to the right of and below its
    // line, but a wider one straddles it: scaled, the flap moves half a cell to cover the
    // same cells as at scale 1.
    if (scale > 1) painter.translate(0.5, 0.5);
    QPolygon flap;
    flap << QPoint(3, 7) << QPoint(15, 7) << QPoint(12, 13) << QPoint(0, 13);
    painter.setBrush(front);
    painter.setPen(QPen(outline, 1));
    painter.drawPolygon(flap);
    return image;
}

QImage Logo(int scale) {
    // 300 by 52 fits the logo's frame with the usual dialog fonts; the window centres it.
    QImage image(300 * scale, 52 * scale, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    QLinearGradient background(0, 0, 300, 0);
    background.setColorAt(0, QColor(20, 90, 50));
    background.setColorAt(1, QColor(46, 139, 87));
    painter.fillRect(QRect(0, 0, 300, 52), background);
    // Pitch stripes.
    for (int x = 0; x < 300; x += 40) painter.fillRect(x, 0, 20, 52, QColor(255, 255, 255, 18));
    DrawShirt(painter, QRectF(8, 5, 42, 42), QColor(30, 80, 200), QColor(250, 250, 250));
    DrawShirt(painter, QRectF(250, 5, 42, 42), QColor(200, 30, 40), QColor(250, 250, 250));
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(28);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(QColor(0, 0, 0, 90));
    painter.drawText(QRect(2, 2, 300, 38), Qt::AlignCenter, QStringLiteral("KITLOOM"));
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, 300, 38), Qt::AlignCenter, QStringLiteral("KITLOOM"));
    QFont subtitle(QStringLiteral("DejaVu Sans"));
    subtitle.setPixelSize(10);
    painter.setFont(subtitle);
    painter.setPen(QColor(230, 240, 230));
    painter.drawText(QRect(0, 34, 300, 16), Qt::AlignCenter, QStringLiteral("shirt swap and shirt maker " KITLOOM_VERSION));
    return image;
}

// A Windows icon file holding the application icon in each of `sizes`, each picture stored
// as PNG, which every Windows since Vista reads.
bool SaveWindowsIcon(const QString& path, std::initializer_list<int> sizes) {
    QByteArray header, pictures;
    const auto put16 = [&header](int value) {
        header.append(static_cast<char>(value & 0xFF)).append(static_cast<char>((value >> 8) & 0xFF));
    };
    const auto put32 = [&put16](qint64 value) {
        put16(static_cast<int>(value & 0xFFFF));
        put16(static_cast<int>((value >> 16) & 0xFFFF));
    };
    put16(0); // reserved
    put16(1); // an icon, not a cursor
    put16(static_cast<int>(sizes.size()));
    qint64 offset = 6 + 16 * static_cast<qint64>(sizes.size());
    for (const int size : sizes) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!ApplicationIcon(size).save(&buffer, "PNG")) return false;
        header.append(static_cast<char>(size >= 256 ? 0 : size)).append(static_cast<char>(size >= 256 ? 0 : size));
        header.append('\0').append('\0'); // no palette, reserved
        put16(1);                           // colour planes
        put16(32);                          // bits per pixel
        put32(png.size());
        put32(offset);
        offset += png.size();
        pictures.append(png);
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(header + pictures) == header.size() + pictures.size();
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    const auto save = [&folder](const QImage& image, const char* name) {
        return image.save(folder.filePath(QLatin1String(name)));
    };
    bool ok = save(ApplicationIcon(64), "128.png");
    ok = save(ApplicationIcon(32), "128-32.png") && ok;
    ok = save(ApplicationIcon(64), "128-32@2x.png") && ok;
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString theme = QStringLiteral("hicolor/%1").arg(size);
        ok = folder.mkpath(theme) && ok;
        ok = ApplicationIcon(size).save(folder.filePath(theme + QStringLiteral("/org.kitloom.Kitloom.png"))) && ok;
    }
    ok = SaveWindowsIcon(folder.filePath(QStringLiteral("kitloom.ico")), {16, 24, 32, 48, 64, 256}) && ok;
    ok = save(OpenFolderIcon(1), "151.png") && ok;
    ok = save(OpenFolderIcon(2), "151@2x.png") && ok;
    ok = save(Logo(1), "136.png") && ok;
    ok = save(Logo(2), "136@2x.png") && ok;
    return ok ? 0 : 1;
}
