// The memory floor of a Qt program on X, for bench/x11_cost.sh: a QApplication and one
// frameless override-redirect window of the sample set's size, shown and left alone. What
// PAKILO holds beyond this peak is its own.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget w;
    w.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                     Qt::X11BypassWindowManagerHint);
    w.setWindowTitle(QStringLiteral("bare-qt"));
    w.resize(96, 96);
    w.move(20, 20);
    w.show();
    return QApplication::exec();
}
