#include "ui/fonts.h"

#include <QFontDatabase>
#include <QStringList>
#include <cmath>

namespace ui {

namespace {

// Latin names under which the Windows families are also registered.
QString latinAlias(const QString& family)
{
    struct Alias {
        const char16_t* japanese;
        const char* latin;
    };
    static constexpr Alias aliases[] = {
        {u"ＭＳ Ｐゴシック", "MS PGothic"},
        {u"HG創英角ﾎﾟｯﾌﾟ体", "HGSoeiKakupoptai"},
        {u"HGS創英角ﾎﾟｯﾌﾟ体", "HGSSoeiKakupoptai"},
        {u"HGS創英角ｺﾞｼｯｸUB", "HGSSoeiKakugothicUB"},
        {u"HGPｺﾞｼｯｸM", "HGPGothicM"},
    };
    for (const Alias& alias : aliases) {
        if (family == QStringView(alias.japanese))
            return QString::fromLatin1(alias.latin);
    }
    return {};
}

bool isInstalled(const QString& family)
{
    // Asking the database about each name is slower than listing it once.
    static const QStringList installed = [] {
        QStringList names;
        for (const QString& name : QFontDatabase::families())
            names << name.section(QStringLiteral(" ["), 0, 0); // "Family [Foundry]"
        return names;
    }();
    return installed.contains(family, Qt::CaseInsensitive);
}

} // namespace

QFont japaneseFont(const QString& family, double points, bool bold, bool italic)
{
    QStringList wanted{family};
    if (const QString alias = latinAlias(family); !alias.isEmpty())
        wanted << alias;
    wanted << QStringLiteral("IPAPGothic") << QStringLiteral("IPAGothic")
           << QStringLiteral("Noto Sans CJK JP") << QStringLiteral("Noto Sans JP");
    // The first of them this machine has, alone. Qt passes over a missing
    // name only after asking fontconfig for its fallbacks; and given several
    // names it asks fontconfig for the fallbacks of every style and script it
    // loads (a sixteenth of start-up), given one only when a character is
    // missing from it. Each of these has every character of the game's texts.
    QStringList families;
    for (const QString& name : std::as_const(wanted)) {
        if (isInstalled(name)) {
            families << name;
            break;
        }
    }
    if (families.isEmpty())
        families = wanted;
    QFont font;
    font.setFamilies(families);
    // The layout is in pixels at 96 dpi, so the text must be too, whatever
    // the screen claims its resolution is.
    font.setPixelSize(static_cast<int>(std::lround(points * 96.0 / 72.0)));
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

} // namespace ui
