#pragma once

#include <QObject>

class QWidget;

namespace vellora {

// In an editable text view Tab is text, so Ctrl+Tab and Ctrl+Shift+Tab move
// the focus on and back instead; keyboard users can always leave the view.
class CtrlTabFocus : public QObject {
public:
    explicit CtrlTabFocus(QWidget *view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace vellora
