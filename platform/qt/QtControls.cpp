// Controls: each made from its kind and style, its signals turned into the
// window layer's input, and the layer's changes shown on it.
#include "platform/qt/QtControls.h"

#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>

#include "platform/qt/QtBackend.h"
#include "platform/qt/QtListRows.h"
#include "platform/qt/QtMenu.h"
#include "platform/qt/QtShown.h"
#include "platform/win/Controls.h"

// Builds the Qt widget for a control's kind and style and keeps it in line with the window layer.
// MakeControl creates the widget and connects its signals; ShowControlChanges puts text, rows,
// selection and scroll values on it, for a new control as for a changed one. The handlers capture
// the window handle, not its view, and ask the layer when they need current data. Apart from the
// double click, they do nothing while QtApplyingChanges is true, or a value set by the layer would
// come back as input.
bool MakeControl(const WindowView& window, QWidget* container, QtShown& shown)
{
    HWND hwnd = window.hwnd;
    switch (window.kind) {
    case WinKind::Menu: {
        auto* menu = new QtMenuBar(hwnd, container);
        shown.widget = menu;
        break;
    }
    case WinKind::ListBox: {
        auto* list = new QtListRowsView(container);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Columns made of blanks line up only in a fixed-pitch font.
        list->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        // The model gets the row count and texts from the layer through these callbacks; once the
        // window has no view, they give no rows and empty text.
        shown.rows = new QtListRows(
            [hwnd] {
                const WindowView* view = WinQueryView(hwnd);
                return view ? int(view->rows.Count()) : 0;
            },
            [hwnd](int row) {
                const WindowView* view = WinQueryView(hwnd);
                return view ? std::string(view->rows.Text(row)) : std::string();
            },
            list);
        list->setModel(shown.rows);
        // Connected after setModel, because that call gives the list the selection model whose
        // signal is wanted. Clearing the selection yields an invalid index, which is not reported.
        QObject::connect(list->selectionModel(), &QItemSelectionModel::currentChanged,
            [hwnd](const QModelIndex& current, const QModelIndex&) {
                if (!QtApplyingChanges() && current.isValid())
                    WinInputListSelect(hwnd, current.row());
            });
        QObject::connect(list, &QtListRowsView::doubleClicked, [hwnd](const QModelIndex& index) {
            if (index.isValid())
                WinInputListEnter(hwnd);
        });
        shown.widget = list;
        break;
    }
    case WinKind::ScrollBar: {
        auto* bar = new QScrollBar(Qt::Vertical, container);
        // A click on the bar leaves the keyboard focus where it was.
        bar->setFocusPolicy(Qt::NoFocus);
        // Qt emits this signal after moving the slider position but before taking it over as the
        // value, so the handler can still overrule it. At 40, a line down arrives with the slider
        // at 41; the handler sends SB_LINEDOWN and sets the slider to the layer's position.
        QObject::connect(bar, &QScrollBar::actionTriggered, [hwnd, bar](int action) {
            if (QtApplyingChanges())
                return;
            const WindowView* view = WinQueryView(hwnd);
            if (!view)
                return;
            USHORT command = 0;
            switch (action) {
            case QAbstractSlider::SliderSingleStepAdd:
                command = SB_LINEDOWN;
                break;
            case QAbstractSlider::SliderSingleStepSub:
                command = SB_LINEUP;
                break;
            case QAbstractSlider::SliderPageStepAdd:
                command = SB_PAGEDOWN;
                break;
            case QAbstractSlider::SliderPageStepSub:
                command = SB_PAGEUP;
                break;
            // While the thumb is dragged its own position is sent and not put back, so it stays
            // under the mouse.
            case QAbstractSlider::SliderMove:
                WinInputScroll(hwnd, SB_SLIDERTRACK, SHORT(bar->sliderPosition()));
                return;
            case QAbstractSlider::SliderToMinimum:
            case QAbstractSlider::SliderToMaximum:
                WinInputScroll(hwnd, SB_SLIDERPOSITION, SHORT(bar->sliderPosition()));
                return;
            default:
                return;
            }
            WinInputScroll(hwnd, command, view->scroll.position);
            // The window decides where the slider goes; it says so at its next paint.
            bar->setSliderPosition(view->scroll.position);
        });
        QObject::connect(bar, &QScrollBar::sliderReleased, [hwnd, bar] {
            if (QtApplyingChanges())
                return;
            // The final position goes out before SB_ENDSCROLL, which closes the scroll.
            WinInputScroll(hwnd, SB_SLIDERPOSITION, SHORT(bar->sliderPosition()));
            WinInputScroll(hwnd, SB_ENDSCROLL, SHORT(bar->sliderPosition()));
        });
        shown.widget = bar;
        break;
    }
    case WinKind::EntryField: {
        auto* edit = new QLineEdit(container);
        QObject::connect(edit, &QLineEdit::textEdited, [hwnd](const QString& text) {
            if (!QtApplyingChanges())
                WinInputEntryText(hwnd, text.toStdString());
        });
        shown.widget = edit;
        break;
    }
    case WinKind::StaticText: {
        auto* label = new QLabel(container);
        // Left to itself, a QLabel would take text that looks like markup for rich text.
        label->setTextFormat(Qt::PlainText);
        // Centering is tested first, so a style with both DT_CENTER and DT_RIGHT is centered; with
        // neither, the text stands left.
        Qt::Alignment align = window.style & DT_CENTER ? Qt::AlignHCenter
            : window.style & DT_RIGHT                  ? Qt::AlignRight
                                                       : Qt::AlignLeft;
        label->setAlignment(align | Qt::AlignVCenter);
        shown.widget = label;
        break;
    }
    case WinKind::GroupBox:
        shown.widget = new QGroupBox(container);
        break;
    case WinKind::Icon: {
        auto* label = new QLabel(container);
        label->setPixmap(IconPixmap(window.resourceId));
        shown.widget = label;
        break;
    }
    case WinKind::PushButton: {
        auto* button = new QPushButton(container);
        // Inside a QDialog, Qt would otherwise let a focused button take over as default; only the
        // one with BS_DEFAULT is to have that role.
        button->setAutoDefault(false);
        button->setDefault((window.style & BS_DEFAULT) != 0);
        QObject::connect(button, &QPushButton::clicked, [hwnd] {
            if (!QtApplyingChanges())
                WinInputButton(hwnd);
        });
        shown.widget = button;
        break;
    }
    default:
        return false;
    }
    return true;
}

void ShowControlChanges(const WindowView& window, QtShown& shown, ULONG changes)
{
    // The casts below rely on the widget having been made by MakeControl for the same kind.
    QWidget* widget = shown.widget;
    if (changes & ChangeText) {
        QString text = QString::fromUtf8(window.text);
        switch (window.kind) {
        case WinKind::StaticText:
            static_cast<QLabel*>(widget)->setText(text);
            break;
        case WinKind::GroupBox:
            static_cast<QGroupBox*>(widget)->setTitle(text);
            break;
        case WinKind::PushButton:
            static_cast<QPushButton*>(widget)->setText(ButtonText(window.text));
            break;
        case WinKind::EntryField: {
            auto* edit = static_cast<QLineEdit*>(widget);
            // The limit is set before the text because QLineEdit cuts text to its current limit:
            // with an old limit of 5 and a new one of 10, eight characters would otherwise lose
            // three. A limit of 0 stands for the default.
            edit->setMaxLength(window.textLimit ? window.textLimit : EntryFieldDefaultLimit);
            // Setting equal text would still move the cursor to the end, which would disturb a
            // user typing in the middle.
            if (edit->text() != text)
                edit->setText(text);
            break;
        }
        default:
            break;
        }
    }
    // Qt disables all children along with their parent, so frames, dialogs and clients are left
    // out here; their controls keep their own state.
    if (changes & ChangeEnabled && window.kind != WinKind::Frame && window.kind != WinKind::Dialog
        && window.kind != WinKind::Client)
        widget->setEnabled(window.enabled);
    if (changes & ChangeMenu && window.kind == WinKind::Menu)
        static_cast<QtMenuBar*>(widget)->Show(window.menu);
    if (window.kind == WinKind::ListBox && changes & (ChangeRows | ChangeSelection)) {
        auto* list = static_cast<QtListRowsView*>(widget);
        if (changes & ChangeRows)
            shown.rows->Reload();
        // Rows are reloaded first, so this index refers to the new list. A selection that is
        // negative or past the last row clears the list's selection.
        if (window.selection >= 0 && window.selection < window.rows.Count()) {
            QModelIndex row = shown.rows->index(int(window.selection));
            list->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
            list->scrollTo(row);
        } else {
            list->selectionModel()->clear();
        }
    }
    if (changes & ChangeScroll && window.kind == WinKind::ScrollBar) {
        auto* bar = static_cast<QScrollBar*>(widget);
        const ScrollBarView& s = window.scroll;
        // When last lies below first, as with 0 and -1, the range shrinks to the single value
        // first.
        bar->setRange(s.first, std::max(s.first, s.last));
        bar->setSingleStep(1);
        // Qt sizes the thumb as page / (range + page); the layer as visible / total.
        int range = bar->maximum() - bar->minimum();
        // Setting page / (range + page) equal to visible / total gives page = visible * range /
        // (total - visible). With 200 of 1000 visible and a range of 80, that is 200 * 80 / 800 =
        // 20, and the thumb fills 20 / 100, one fifth. The product is taken in 64 bits so that it
        // cannot overflow an int.
        int page = 1;
        // The test keeps the divisor above zero. When everything is visible, a page of 16 ranges
        // lets the thumb fill 16/17 of the track; the minimum of 1 covers an empty range.
        if (s.visible > 0 && s.total > s.visible)
            page = std::max(1, int(qint64(s.visible) * range / (s.total - s.visible)));
        else if (s.visible > 0)
            page = std::max(1, range * 16);
        bar->setPageStep(page);
        // The value follows the range because Qt clamps it: 90 set under an old range of 0 to 50
        // would end as 50.
        bar->setValue(s.position);
    }
}
