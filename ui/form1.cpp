#include "ui/form1.h"

#include "ui/accessiblefactory.h"
#include "ui/fonts.h"
#include "ui/modalbox.h"
#include "ui/pixelart.h"
#include "ui/widgettable.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QBackingStore>
#include <QCursor>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QWindow>
#include <ranges>

namespace ui {

namespace {

// Qt makes a plain top-level widget a "client"; to screen readers it is the
// game's window.
QAccessibleInterface* accessibleFor(Form1* form)
{
    return new QAccessibleWidget(form, QAccessible::Window);
}

QString text(const char16_t* utf16)
{
    return utf16 ? QString::fromUtf16(utf16) : QString();
}

void setBackground(QWidget& widget, QRgb color)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(color));
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

QFont fontOf(const WidgetRow& row)
{
    return japaneseFont(text(row.font.family), row.font.points, row.font.bold, row.font.italic);
}

QWidget* makeWidget(const WidgetRow& row, QWidget* parent)
{
    switch (row.kind) {
    case Kind::PictureBox: {
        auto* box = new PictureBox(parent);
        box->setPicture(Picture::load(QString::fromLatin1(row.picture)));
        return box;
    }
    case Kind::Image: {
        auto* image = new ImageWidget(parent);
        image->setPicture(Picture::load(QString::fromLatin1(row.picture)));
        return image;
    }
    case Kind::Button: {
        auto* button = new CommandButton(parent);
        button->setCaption(text(row.caption));
        button->setFont(fontOf(row));
        return button;
    }
    case Kind::Label: {
        auto* label = new Label(parent);
        label->setFont(fontOf(row));
        label->setCaption(text(row.caption));
        label->setAlignment(row.align | Qt::AlignTop);
        setBackground(*label, row.background);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::black);
        label->setPalette(palette);
        if (row.border)
            label->setThinBorder(true);
        return label;
    }
    case Kind::Shape: {
        auto* shape = new Shape(parent);
        shape->setLook(row.shape.outline, QColor::fromRgb(row.shape.border), row.shape.fill,
                       QColor::fromRgb(row.shape.fillColor));
        return shape;
    }
    case Kind::Timer:
        break;
    }
    return nullptr;
}

bool isWindowed(Kind kind)
{
    return kind == Kind::Button || kind == Kind::PictureBox;
}

} // namespace

Form1::Form1(std::unique_ptr<sound::AudioDevice> audio, QWidget* parent)
    : QWidget(parent), m_mmControl1(std::move(audio))
{
    installAccessibleFactory<Form1, &accessibleFor>();
    setWindowTitle(QStringLiteral("角太を斬れ"));
    resize(kClientArea.toPixels().size());
    setBackground(*this, kAmber);
    setFont(japaneseFont(QStringLiteral("ＭＳ Ｐゴシック"), 9, false, true));
    // Takes the focus when the button hides, but not on a click.
    setFocusPolicy(Qt::TabFocus);

    buildFromTable();
    for (Shape* shape : staticShapes()) {
        connect(shape, &Shape::appearanceChanged, this, [this] {
            m_background = QImage();
            update();
        });
    }
    setStaticFieldCached(true);
    m_grab = new HoleGrab(*this, m_abcd);

    setWindowIcon(Picture::load(QStringLiteral(":/pictures/icon.kpx")).pixmap());
    setMouseIcon(Picture::load(QStringLiteral(":/pictures/sword_raised.kpx")));
    m_command1->setFocus();
}

Form1::~Form1()
{
    // The shapes hide as they go, after the picture of them has gone.
    for (Shape* shape : staticShapes())
        disconnect(shape, nullptr, this, nullptr);
}

template <class W> W* Form1::part(const QString& name) const
{
    auto* found = findChild<W*>(name, Qt::FindDirectChildrenOnly);
    if (!found)
        qFatal("widget table has no %s", qPrintable(name));
    return found;
}

void Form1::buildFromTable()
{
    const auto rows = widgetTable();
    // Qt stacks later children on top, so create from the back; windowed
    // widgets go in front of all windowless ones.
    for (bool windowed : {false, true}) {
        for (const WidgetRow& row : std::views::reverse(rows)) {
            if (isWindowed(row.kind) != windowed)
                continue;
            const QString name = QString::fromLatin1(row.name);
            if (row.kind == Kind::Timer) {
                auto* timer = new Timer(this);
                timer->setObjectName(name);
                timer->setInterval(row.interval);
                continue;
            }
            QWidget* widget = makeWidget(row, this);
            if (!widget)
                continue;
            widget->setObjectName(name);
            widget->setGeometry(row.rect.toPixels());
            if (row.accessibleName)
                widget->setAccessibleName(text(row.accessibleName));
            if (auto* shape = qobject_cast<Shape*>(widget)) {
                shape->setFullTwipWidth(static_cast<float>(row.rect.width));
                shape->setTwipWidth(static_cast<float>(row.rect.width));
            }
            if (!row.visible)
                widget->hide();
        }
    }

    for (int i = 0; i < kHoles; ++i)
        m_abcd[i] = part<ImageWidget>(QStringLiteral("abcd(%1)").arg(i));
    for (int k = 0; k < kSlots; ++k)
        m_efg[k] = part<PictureBox>(QStringLiteral("efg(%1)").arg(k));
    for (int n : {1, 2, 3, 4, 5, 6, 7, 9})
        m_labels[n] = part<Label>(QStringLiteral("Label%1").arg(n));
    for (int n = 1; n <= 5; ++n)
        m_shapes[n] = part<Shape>(QStringLiteral("Shape%1").arg(n));
    for (int n = 1; n <= 4; ++n)
        m_timers[n] = part<Timer>(QStringLiteral("Timer%1").arg(n));
    m_picture4 = part<PictureBox>(QStringLiteral("Picture4"));
    m_picture5 = part<PictureBox>(QStringLiteral("Picture5"));
    m_image1 = part<ImageWidget>(QStringLiteral("Image1"));
    m_command1 = part<CommandButton>(QStringLiteral("Command1"));

    // Screen readers tell the holes apart by number, and what a hole shows
    // by the name of the stored picture it shows.
    for (int i = 0; i < kHoles; ++i) {
        ImageWidget* hole = m_abcd[i];
        hole->setAccessibleDescription(QStringLiteral("穴%1").arg(i + 1));
        connect(hole, &ImageWidget::pictureChanged, this, [this, hole] {
            for (const PictureBox* store : m_efg) {
                if (store->picture() == hole->picture() &&
                    store->accessibleName() != hole->accessibleName())
                    hole->setAccessibleName(store->accessibleName());
            }
        });
        connect(hole, &ImageWidget::visibilityChanged, this, [this, hole, i](bool visible) {
            if (visible && m_pointer && hole->geometry().contains(*m_pointer))
                emit holeShownUnderPointer(i);
        });
    }
}

// Back to front. Label1, the one widget stacked among them, overlaps none.
QList<Shape*> Form1::staticShapes() const
{
    return {m_shapes[1], m_shapes[2], m_shapes[3], m_shapes[4]};
}

void Form1::setStaticFieldCached(bool cached)
{
    m_staticFieldCached = cached;
    m_background = QImage();
    for (Shape* shape : staticShapes())
        shape->setDrawnByWindow(cached);
    // Cached, the picture covers every pixel and Qt need not fill first.
    setAutoFillBackground(!cached);
    setAttribute(Qt::WA_OpaquePaintEvent, cached);
    update();
}

void Form1::drawBackground(QSize deviceSize, qreal ratio)
{
    // In the backing store's own format, so that painting from it is a copy.
    QImage::Format format = QImage::Format_ARGB32_Premultiplied;
    if (QBackingStore* store = backingStore()) {
        if (QPaintDevice* device = store->paintDevice(); device->devType() == QInternal::Image)
            format = static_cast<QImage*>(device)->format();
    }
    m_background = QImage(deviceSize, format);
    m_background.fill(palette().color(QPalette::Window));
    m_backgroundRatio = ratio;
    QPainter painter(&m_background);
    drawStaticField(painter, QTransform::fromScale(ratio, ratio));
}

void Form1::drawStaticField(QPainter& painter, const QTransform& toDevice) const
{
    for (Shape* shape : staticShapes()) {
        if (!shape->isHidden())
            shape->drawInDevicePixels(painter, devicePixelRect(toDevice, shape->geometry()));
    }
}

void Form1::paintEvent(QPaintEvent*)
{
    if (!m_staticFieldCached)
        return;
    QPainter painter(this);
    const QTransform toDevice = painter.deviceTransform();
    const QRect device = devicePixelRect(toDevice, rect());
    const qreal ratio = devicePixelRatioF();
    painter.setWorldTransform(toDevice.inverted());
    // The picture is opaque, so copying it gives the same pixels as blending.
    // Qt copies line by line only within a plain rectangle of clip, and the
    // opaque children cut the window's clip into many: one copy or fill per
    // piece, where the whole clip would be blended span by span on worker
    // threads.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    QRegion clip = painter.paintEngine()->systemClip();
    if (clip.isEmpty())
        clip = device;
    const bool current = m_background.size() == device.size() && m_backgroundRatio == ratio;
    if (!current && !m_painted) {
        // The first frame waits for nothing it does not show: the field goes
        // straight into the window, and its picture (a megabyte of fresh
        // pages at scale 1) is made once the frame is out.
        m_painted = true;
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        const QColor window = palette().color(QPalette::Window);
        if (!writeOpaque(painter, device, window)) {
            for (const QRect& piece : clip) {
                painter.setClipRect(piece);
                painter.fillRect(piece, window);
            }
            painter.setClipping(false);
        }
        drawStaticField(painter, toDevice);
        QMetaObject::invokeMethod(
            this,
            [this, size = device.size(), ratio] {
                if (m_staticFieldCached && m_background.isNull())
                    drawBackground(size, ratio);
            },
            Qt::QueuedConnection);
        return;
    }
    m_painted = true;
    if (!current) {
        painter.end();
        drawBackground(device.size(), ratio);
        painter.begin(this);
        painter.setWorldTransform(toDevice.inverted());
        painter.setCompositionMode(QPainter::CompositionMode_Source);
    }
    for (const QRect& piece : clip) {
        painter.setClipRect(piece);
        painter.drawImage(piece.topLeft(), m_background, piece.translated(-device.topLeft()));
    }
}

void Form1::setMouseIcon(const Picture& picture)
{
    m_mouseIcon = picture;
    setCursor(picture.cursor(devicePixelRatioF()));
}

bool Form1::event(QEvent* event)
{
    // On another screen the pointer is drawn again for its pixel ratio.
    if (event->type() == QEvent::ScreenChangeInternal)
        setCursor(m_mouseIcon.cursor(devicePixelRatioF()));
    return QWidget::event(event);
}

MsgBoxResult Form1::msgBox(const QString& prompt, MsgBoxStyle buttons)
{
    Q_ASSERT(buttons == MsgBoxStyle::CancelTryAgainContinue);
    QMessageBox box(this);
    box.setIcon(QMessageBox::NoIcon);
    box.setText(prompt);
    // Left to right as the platform shows this set.
    QPushButton* cancel = box.addButton(QStringLiteral("キャンセル"), QMessageBox::ActionRole);
    QPushButton* tryAgain = box.addButton(QStringLiteral("再試行"), QMessageBox::ActionRole);
    box.addButton(QStringLiteral("続行"), QMessageBox::ActionRole);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    QMetaObject::invokeMethod(
        this,
        [this, shown = QPointer<QMessageBox>(&box)] {
            if (shown)
                emit messageBoxShown(shown);
        },
        Qt::QueuedConnection);
    execOwned(box, *this);
    if (box.clickedButton() == tryAgain)
        return MsgBoxResult::TryAgain;
    if (box.clickedButton() == cancel || !box.clickedButton())
        return MsgBoxResult::Cancel;
    return MsgBoxResult::Continue;
}

void Form1::mousePressEvent(QMouseEvent* event)
{
    emit mouseDown(event->button());
}

void Form1::showEvent(QShowEvent* event)
{
    // A move over a child goes to the child or nowhere; the window sees all.
    if (QWindow* window = windowHandle())
        window->installEventFilter(this);
    QWidget::showEvent(event);
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == windowHandle()) {
        switch (event->type()) {
        case QEvent::MouseMove:
            m_pointer = static_cast<QMouseEvent*>(event)->position().toPoint();
            emit pointerMoved();
            break;
        case QEvent::Enter:
            m_pointer = static_cast<QEnterEvent*>(event)->position().toPoint();
            break;
        case QEvent::Leave:
            m_pointer.reset();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Form1::keyPressEvent(QKeyEvent* event)
{
    // Keys the focused button does not use are passed up to here; only keys
    // typed to the window itself count.
    const QString typed = event->text();
    if (!hasFocus() || typed.size() != 1) {
        QWidget::keyPressEvent(event);
        return;
    }
    emit keyPress(typed.front().unicode());
}

} // namespace ui
