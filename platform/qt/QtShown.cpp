// The mark from a widget to its window, the applying scope, and the helpers
// that turn places and resources over to Qt.
#include "platform/qt/QtShown.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QStyle>
#include <QVariant>

#include "platform/qt/QtBackend.h"
#include "platform/qt/QtMenu.h"
#include "platform/win/Resources.h"

namespace {

// Links Qt's widgets to the layer's windows in both directions. MarkWidget stores the window's
// handle as a property of the widget, and HandleOf finds it again by climbing through the parents.
// A counter shared by all ApplyingScope objects lets QtApplyingChanges tell the backend's own
// changes from the user's.
constexpr const char* HandleProperty = "kinscrollHwnd";
// A count, not a flag, so that scopes may nest: when the inner of two ends, it is still 1 and
// changes still count as the backend's.
int Applying = 0;

} // namespace

ApplyingScope::ApplyingScope()
{
    ++Applying;
}

ApplyingScope::~ApplyingScope()
{
    --Applying;
}

bool QtApplyingChanges()
{
    return Applying > 0;
}

void MarkWidget(QWidget* widget, HWND hwnd)
{
    widget->setProperty(HandleProperty, QVariant::fromValue(hwnd));
}

HWND HandleOf(const QWidget* widget)
{
    for (; widget; widget = widget->parentWidget()) {
        QVariant hwnd = widget->property(HandleProperty);
        if (hwnd.isValid())
            return hwnd.value<HWND>();
        // Tested after the widget's own mark, so a marked top-level widget still answers for
        // itself, while an unmarked one does not pass for its owner.
        if (widget->isWindow())
            return 0;
    }
    return 0;
}

LONG ParentHeight(const WindowView& window)
{
    if (window.parent == HWND_DESKTOP || window.parent == 0)
        return WinCurrentBackend() ? WinCurrentBackend()->QueryDesktopSize().cy : 768;
    const WindowView* parent = WinQueryView(window.parent);
    return parent ? parent->pos.cy : 0;
}

POINTL LayerPoint(const QPoint& at, int height)
{
    // Pixel rows are counted here, not edges, hence the 1: with height 100, Qt's row 0 is row 99
    // and Qt's row 99 is row 0.
    return POINTL { at.x(), height - 1 - at.y() };
}

QPixmap IconPixmap(USHORT id)
{
    QPixmap pixmap;
    if (const IconResource* icon = FindIcon(id)) {
        if (icon->imageData && icon->imageSize > 0) {
            pixmap.loadFromData(icon->imageData, uint(icon->imageSize));
        } else if (icon->imageFile) {
            // Icons lie next to the executable.
            QString beside
                = QCoreApplication::applicationDirPath() + "/" + QFile::decodeName(icon->imageFile);
            // The name as given is tried second, which for a relative one means the current
            // directory.
            if (!pixmap.load(beside))
                pixmap.load(QFile::decodeName(icon->imageFile));
        }
    }
    // An unknown id, a missing file and unreadable data all end here with a standard icon.
    if (pixmap.isNull())
        pixmap = QApplication::style()->standardIcon(QStyle::SP_FileDialogInfoView).pixmap(32, 32);
    return pixmap;
}

QString ButtonText(const std::string& text)
{
    return MenuText(text);
}
