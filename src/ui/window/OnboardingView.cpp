/*
 * Runs the first-run screen and paints its card. Coming on screen fixes the starting slap count;
 * from then on the store's count signal refreshes the progress text and, at the threshold, starts
 * a single-shot pause whose timeout completes onboarding. The continue button reaches the same
 * completion without slaps. Completion only writes to the settings store, so the owner of the view
 * has to react to the flag. Painting draws two images cached per pixel ratio, with a glow and
 * glints that are drawn afresh.
 */
#include "ui/window/OnboardingView.h"

#include "engine/controller/SlapController.h"
#include "engine/reactions/AudioPlayer.h"
#include "engine/settings/SettingsStore.h"
#include "ui/controls/Logo.h"
#include "ui/controls/Symbols.h"
#include "ui/controls/Theme.h"
#include "ui/pages/DashboardContext.h"
#include "ui/pages/SensorNotice.h"
#include "ui/window/BonklyMainLayout.h"
#include "ui/window/WindowLights.h"

#include <QGraphicsBlurEffect>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShowEvent>
#include <QSvgRenderer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Measured up from the card's bottom edge; the glow fades to nothing at this height.
constexpr qreal glowHeight = 170;
constexpr qreal cloudBlurRadius = 11;
constexpr qreal logoSize = 128;

const QString painPack = QStringLiteral("pain");

// The centre is in the card's logical coordinates; the pixel ratio comes in through the painter's
// scale. The scale applies to the puffs' sizes and offsets, not to the centre.
struct Cloud
{
    qreal scale;
    QPointF centre;
};

// The size is a font size that Symbols::sizeForFont turns into the drawn side length, and the
// centre is the symbol's middle in the card's coordinates.
struct Glint
{
    qreal size;
    qreal opacity;
    QPointF centre;
};

// clang-format off
constexpr Cloud clouds[] = {
    {1.0,  {58, 628}},
    {1.06, {564, 626}},
};

constexpr Glint glints[] = {
    {8, 0.78, {86, 252}},
    {6, 0.72, {116, 248}},
    {5, 0.66, {140, 238}},
    {8, 0.78, {482, 248}},
    {5, 0.66, {512, 238}},
};
// clang-format on

QColor white(qreal opacity)
{
    return QColor::fromRgbF(1, 1, 1, opacity);
}

// Builds a cloud from three overlapping translucent ellipses, so it is denser where they overlap.
// For the first cloud, at scale 1, the first puff is centred at (58 + 4, 628 + 18) = (62, 646),
// with radii 142 / 2 = 71 and 64 / 2 = 32.
void drawCloud(QPainter& painter, const Cloud& cloud)
{
    struct Puff
    {
        qreal opacity, width, height, dx, dy;
    };
    static constexpr Puff puffs[] = {{0.58, 142, 64, 4, 18}, {0.5, 78, 72, -48, 1}, {0.54, 94, 82, 28, -4}};
    painter.setPen(Qt::NoPen);
    for (const Puff& puff : puffs) {
        const qreal s = cloud.scale;
        const QPointF centre = cloud.centre + QPointF(puff.dx * s, puff.dy * s);
        painter.setBrush(white(puff.opacity));
        painter.drawEllipse(centre, puff.width * s / 2, puff.height * s / 2);
    }
}

// A Gaussian-looking blur of the whole image; Qt's blur radius is about two standard deviations.
QImage blurred(const QImage& source, qreal radius)
{
    // The scene owns the item and the item owns its effect, so both are freed when the scene goes
    // out of scope.
    QGraphicsScene scene;
    auto* item = new QGraphicsPixmapItem(QPixmap::fromImage(source));
    auto* blur = new QGraphicsBlurEffect;
    blur->setBlurRadius(radius * 2);
    blur->setBlurHints(QGraphicsBlurEffect::QualityHint);
    item->setGraphicsEffect(blur);
    scene.addItem(item);
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; the scene is blended over them, so they must be cleared
    // first.
    result.fill(Qt::transparent);
    QPainter painter(&result);
    const QRectF bounds(QPointF(0, 0), source.size());
    // Source and target are the same rectangle, so the image keeps its scale and any blur
    // spreading past its edges is cut off.
    scene.render(&painter, bounds, bounds);
    return result;
}

// Works in device pixels throughout: at ratio 2 the pixmap is 256 pixels wide with corners of 48,
// and it still counts as 128 wide once the ratio is set.
QPixmap roundedLogo(qreal devicePixelRatio)
{
    const int pixels = qRound(logoSize * devicePixelRatio);
    QPixmap logo(pixels, pixels);
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, pixels, pixels), 24 * devicePixelRatio, 24 * devicePixelRatio);
    painter.setClipPath(clip);
    const QPixmap source = Logo::pixmap(logoSize, devicePixelRatio);
    painter.drawPixmap(QRectF(0, 0, pixels, pixels), source, QRectF(source.rect()));
    painter.end();
    // Set only after painting: a painter opened on a pixmap that already has a ratio would scale
    // these pixel coordinates a second time.
    logo.setDevicePixelRatio(devicePixelRatio);
    return logo;
}

} // namespace

OnboardingView::OnboardingView(DashboardContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setFixedSize(BonklyMainLayout::cardWidth, BonklyMainLayout::cardHeight);
    setAttribute(Qt::WA_TranslucentBackground);
    // Single shot, so that reaching the threshold leads to one completion and not one every
    // interval.
    m_completionPause.setSingleShot(true);
    m_completionPause.setInterval(completionPauseMs);
    connect(&m_completionPause, &QTimer::timeout, this, [this] { finishOnboarding(); });

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(42, 28, 42, 28);
    stack->setSpacing(0);
    stack->addWidget(makeContent());
    // The lights are placed by hand outside the layout, and raised so that the content widget
    // cannot cover them or take their clicks.
    auto* lights = new WindowLights(this);
    lights->move(WindowLights::origin);
    lights->raise();

    SettingsStore& settings = m_context.settings;
    // The text follows every change of the count, but only a visible view may complete: slaps
    // counted while it is hidden do not start the pause.
    connect(&settings, &SettingsStore::totalSlapCountChanged, this, [this] {
        refreshProgress();
        if (isVisible())
            handleSlapCountChange(m_context.settings.totalSlapCount());
    });
    connect(&m_context.controller, &SlapController::accelerometerStartFailedChanged, this, [this] {
        refreshSensorNotice();
    });
    // Needs the labels that makeContent created above; the pointers are null before that.
    refreshProgress();
    refreshSensorNotice();
}

// Clamped to 0 through 3. With a starting count of 10, a total of 12 gives 2, a total of 15 gives
// 3, and a total reset to 0 gives 0 rather than -10.
qint64 OnboardingView::progress() const
{
    const qint64 counted = m_context.settings.totalSlapCount() - m_startingSlapCount;
    return std::min(requiredSlapCount, std::max<qint64>(0, counted));
}

QString OnboardingView::progressText() const
{
    return QString::asprintf(
        "%lld/%lld", static_cast<long long>(progress()), static_cast<long long>(requiredSlapCount));
}

void OnboardingView::handleAppear()
{
    SettingsStore& settings = m_context.settings;
    // Taken before the progress is refreshed below, so that the text starts from zero each time
    // the view appears.
    m_startingSlapCount = settings.totalSlapCount();
    settings.setVoicePack(VoicePack(painPack));
    // The player is optional; without one the pack is still stored in the settings.
    if (AudioPlayer* player = m_context.services.audioPlayer)
        player->loadPack(VoicePack(painPack));
    if (!settings.isEnabled())
        settings.setIsEnabled(true);
    refreshProgress();
    refreshSensorNotice();
}

// Compares the count with the start rather than using the clamped progress: from a start of 10 the
// pause begins at 13 or above, so a count that jumps past the threshold still completes.
void OnboardingView::handleSlapCountChange(qint64 count)
{
    // Starting a running QTimer restarts it, so without the second check each further slap would
    // put completion off by another 700 ms.
    if (m_context.settings.onboardingComplete() || m_completionPause.isActive())
        return;
    if (count >= m_startingSlapCount + requiredSlapCount)
        m_completionPause.start();
}

// Reached from the pause's timeout and from the continue button.
void OnboardingView::finishOnboarding()
{
    // A click on the button during the pause would otherwise be followed by the timeout.
    m_completionPause.stop();
    SettingsStore& settings = m_context.settings;
    if (settings.onboardingComplete())
        return;
    // Stored again because the pack may have changed since the view appeared, and before the flag,
    // so that code reacting to the flag finds the pack in place.
    settings.setVoicePack(VoicePack(painPack));
    settings.setOnboardingComplete(true);
}

void OnboardingView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous show is the window system restoring the window, not the view coming on screen anew.
    if (!event->spontaneous())
        handleAppear();
}

// Equal stretches above and below centre the logo and titles in the room left over by the progress
// line and the notice at the bottom. The progress label stays empty until refreshProgress fills
// it.
QWidget* OnboardingView::makeContent()
{
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch(1);
    column->addWidget(makeLogo(), 0, Qt::AlignHCenter);
    column->addSpacing(38);
    column->addWidget(makeText(QStringLiteral("Try slapping me!"), 48, 1.0));
    column->addSpacing(12);
    column->addWidget(makeText(QStringLiteral("Taps also work."), 22, 0.9));
    column->addStretch(1);
    m_progressLabel = makeText(QString(), 12.5, 0.72);
    m_progressLabel->setObjectName(QStringLiteral("progress"));
    column->addWidget(m_progressLabel);
    column->addWidget(makeSensorNotice());
    return content;
}

// One widget for the notice, its way on and the space above them, so that hidden it takes no room at all.
QWidget* OnboardingView::makeSensorNotice()
{
    // Set before makeContinueButton is called, which uses it as the button's parent.
    m_sensorNotice = new QWidget(this);
    auto* column = new QVBoxLayout(m_sensorNotice);
    column->setContentsMargins(0, 6, 0, 0);
    column->setSpacing(10);
    m_sensorNoticeText = makeText(QString(), 12.5, 0.86);
    m_sensorNoticeText->setObjectName(QStringLiteral("sensorNotice"));
    m_sensorNoticeText->setWordWrap(true);
    column->addWidget(m_sensorNoticeText);
    column->addWidget(makeContinueButton(), 0, Qt::AlignHCenter);
    return m_sensorNotice;
}

// The view is only the first parent; adding the label to a layout moves it to the widget that
// layout belongs to.
QLabel* OnboardingView::makeText(const QString& text, qreal size, qreal opacity)
{
    auto* label = new QLabel(text, this);
    label->setFont(Theme::font(size, QFont::Black, Theme::Design::rounded));
    label->setAlignment(Qt::AlignCenter);
    Theme::setTextColour(label, white(opacity));
    return label;
}

QLabel* OnboardingView::makeLogo()
{
    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("logo"));
    logo->setFixedSize(int(logoSize), int(logoSize));
    // Rendered once at construction with a ratio of at least 2, so on a screen of ratio 1 a pixmap
    // of 256 pixels is scaled down into the label's 128.
    logo->setPixmap(roundedLogo(std::max<qreal>(2, devicePixelRatioF())));
    logo->setScaledContents(true);
    auto* shadow = new QGraphicsDropShadowEffect(logo);
    shadow->setColor(Theme::logoShadow());
    // Doubled as in blurred(): the radius is given as a standard deviation of 18, and Qt's is
    // about twice that.
    shadow->setBlurRadius(18 * 2);
    shadow->setOffset(0, 10);
    logo->setGraphicsEffect(shadow);
    return logo;
}

QPushButton* OnboardingView::makeContinueButton()
{
    auto* button = new QPushButton(QStringLiteral("Continue without sensor"), m_sensorNotice);
    button->setFont(Theme::font(13, QFont::Bold, Theme::Design::rounded));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: rgba(255, 255, 255, 0.92); border: none;"
                                         " border-radius: 11px; padding: 5px 14px;"
                                         " background: rgba(255, 255, 255, 0.16); }"
                                         "QPushButton:hover { background: rgba(255, 255, 255, 0.26); }"
                                         "QPushButton:pressed { background: rgba(255, 255, 255, 0.34); }"));
    button->setObjectName(QStringLiteral("continue"));
    connect(button, &QPushButton::clicked, this, [this] { finishOnboarding(); });
    return button;
}

void OnboardingView::refreshProgress()
{
    m_progressLabel->setText(progressText());
}

// Empty text means there is nothing to report, and hiding the container then removes the button
// along with the text.
void OnboardingView::refreshSensorNotice()
{
    const QString text = SensorNotice::onboardingText(SensorNotice::state(m_context.controller), m_context.sensorGuide);
    m_sensorNoticeText->setText(text);
    m_sensorNotice->setVisible(!text.isEmpty());
}

void OnboardingView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), BonklyMainLayout::cardRadius, BonklyMainLayout::cardRadius);
    // Clips everything painted after it; with the translucent background the corners outside the
    // card stay see-through.
    painter.setClipPath(card);
    drawBackdrop(painter);
    drawGlints(painter);
}

// The order makes the layers: picture, glow, then clouds over both. The images are in device
// pixels and drawn into the logical bounds, so they fill the card at whatever ratio they were made
// for.
void OnboardingView::drawBackdrop(QPainter& painter)
{
    renderCachedImages(devicePixelRatioF());
    const QRectF bounds(rect());
    painter.drawImage(bounds, m_background);
    QLinearGradient glow(0, height() - glowHeight, 0, height());
    glow.setColorAt(0, white(0));
    glow.setColorAt(1, white(0.22));
    painter.fillRect(QRectF(0, height() - glowHeight, width(), glowHeight), glow);
    painter.drawImage(bounds, m_clouds);
}

void OnboardingView::drawGlints(QPainter& painter) const
{
    for (const Glint& glint : glints) {
        const qreal size = Symbols::sizeForFont(glint.size);
        const QPixmap image =
            Symbols::pixmap(QStringLiteral("sparkle"), size, white(glint.opacity), devicePixelRatioF());
        // Moves from the centre to the top left corner that drawPixmap expects: a symbol of side
        // 10 centred at (86, 252) is drawn from (81, 247).
        painter.drawPixmap(glint.centre - QPointF(size / 2, size / 2), image);
    }
}

// Renders both images again only when the ratio changes, which spares each repaint the SVG and the
// blur. The cached ratio starts at 0, which no screen has, so the first paint fills the images.
void OnboardingView::renderCachedImages(qreal devicePixelRatio)
{
    if (devicePixelRatio == m_cachedRatio)
        return;
    m_cachedRatio = devicePixelRatio;
    const QSize pixels =
        (QSizeF(BonklyMainLayout::cardWidth, BonklyMainLayout::cardHeight) * devicePixelRatio).toSize();

    m_background = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_background.fill(Qt::transparent);
    QPainter background(&m_background);
    QSvgRenderer(QStringLiteral(":/bonkly/images/bg.svg")).render(&background, QRectF(QPointF(0, 0), pixels));
    background.end();

    QImage sharp(pixels, QImage::Format_ARGB32_Premultiplied);
    sharp.fill(Qt::transparent);
    QPainter cloudPainter(&sharp);
    cloudPainter.setRenderHint(QPainter::Antialiasing);
    // Lets drawCloud use the card's logical coordinates on an image of device pixels.
    cloudPainter.scale(devicePixelRatio, devicePixelRatio);
    for (const Cloud& cloud : clouds)
        drawCloud(cloudPainter, cloud);
    cloudPainter.end();
    // The radius grows with the ratio so the clouds look equally soft: 11 becomes 22 pixels at
    // ratio 2.
    m_clouds = blurred(sharp, cloudBlurRadius * devicePixelRatio);
}
