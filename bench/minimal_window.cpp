// The reference for the start-up figures: a plain Qt window with the same kind
// of widgets as Vellora's (one list, three text views, a few buttons), and
// nothing behind them.
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication qapp(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Minimal window"));
    window.resize(850, 760);

    auto *column = new QVBoxLayout(&window);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLineEdit);
    top->addWidget(new QPushButton(QStringLiteral("Save")));
    top->addStretch();
    column->addLayout(top);
    column->addWidget(new QListWidget);
    column->addWidget(new QTextEdit, 1);
    auto *buttons = new QHBoxLayout;
    for (const char *label : {"Run Short Test", "Run Long Test", "View Self-Test Log", "Clear Fields"})
        buttons->addWidget(new QPushButton(QString::fromLatin1(label)));
    buttons->addStretch();
    column->addLayout(buttons);
    column->addWidget(new QTextEdit, 1);
    column->addWidget(new QTextEdit);

    window.show();
    return qapp.exec();
}
