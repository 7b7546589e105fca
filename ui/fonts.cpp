#include "ui/fonts.h"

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

} // namespace

QFont japaneseFont(const QString& family, double points, bool bold, bool italic)
{
    QStringList families{family};
    if (const QString alias = latinAlias(family); !alias.isEmpty())
        families << alias;
    families << QStringLiteral("IPAPGothic") << QStringLiteral("IPAGothic")
             << QStringLiteral("Noto Sans CJK JP") << QStringLiteral("Noto Sans JP");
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
