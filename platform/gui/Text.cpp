/*
 * Draws and measures text for the GDI calls with Qt's fonts. A LOGFONT becomes a cached QFont, and
 * Metrics pairs it with its measurements; drawing and measuring both use Metrics, so their sizes
 * agree. ExtTextOut and DrawTextImpl hold the locks of TextCall while they place the text in
 * logical units, convert it to device units and let Render paint each run through a mask.
 * DrawTextImpl has Layout split the text into lines first, while TextOut and TabbedTextOut end in
 * ExtTextOut. What was put out is then described to an installable hook, which runs while the DC
 * is still locked.
 */
#include <QFontMetrics>
#include <QPainter>
#include <QRawFont>

#include <cmath>
#include <cstring>
#include <map>

#include "platform/gui/Gdi_p.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/TextOutHook.h"

namespace qxgdi {

namespace {

struct FaceMapping {
    const char* windowsFace;
    const char* installedFace;
};
// fontconfig would pick other faces for these names, so they are mapped explicitly.
const FaceMapping kFaces[] = {
    {"", "Liberation Sans"},
    {"Arial", "Liberation Sans"},
    {"Microsoft Sans Serif", "Liberation Sans"},
    {"MS Sans Serif", "Liberation Sans"},
    {"MS Shell Dlg", "Liberation Sans"},
    {"MS Shell Dlg 2", "Liberation Sans"},
    {"System", "Liberation Sans"},
    {"Tahoma", "Liberation Sans"},
    {"Verdana", "Liberation Sans"},
    {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
    {"Times New Roman", "Liberation Serif"},
};

// The comparison ignores case, so "tahoma" is mapped as well. A name that is not in the table goes
// to Qt unchanged.
QString InstalledFace(const char* face)
{
    for (const FaceMapping& m : kFaces)
        if (strcasecmp(m.windowsFace, face) == 0) return QString::fromLatin1(m.installedFace);
    return QString::fromUtf8(face);
}

QFont BuildFont(const LOGFONT& lf)
{
    // One byte longer than the field and zeroed, because a name that fills all LF_FACESIZE bytes
    // has no terminator of its own.
    char face[LF_FACESIZE + 1] = {};
    std::memcpy(face, lf.lfFaceName, LF_FACESIZE);
    QFont font(InstalledFace(face));
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    font.setHintingPreference(QFont::PreferFullHinting);
    // Without kerning a character's advance does not depend on its neighbours.
    font.setKerning(false);
    // A weight of 0 leaves the choice open and becomes FW_NORMAL. The clamp keeps to the range of
    // 1 to 1000 that Qt accepts.
    font.setWeight(static_cast<QFont::Weight>(
        std::clamp(lf.lfWeight == 0 ? FW_NORMAL : static_cast<int>(lf.lfWeight), 1, 1000)));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    // The size for a height of 0. A negative height is the em size itself, so -11 gives 11 pixels.
    int pixels = 12;
    if (lf.lfHeight < 0) {
        pixels = -lf.lfHeight;
    } else if (lf.lfHeight > 0) {
        // A positive height is the cell height: scale by the em square over ascent plus descent.
        font.setPixelSize(100);
        // Measured at 100 pixels, so the result is a percentage. If ascent and descent add up to
        // 115, a cell height of 16 gives 1600 / 115, rounded to 14 pixels. Without a usable raw
        // font the height is taken as it is.
        const QRawFont raw = QRawFont::fromFont(font);
        const qreal cell = raw.isValid() ? raw.ascent() + raw.descent() : 0;
        pixels = cell > 0 ? std::max(1, qRound(lf.lfHeight * 100.0 / cell)) : lf.lfHeight;
    }
    font.setPixelSize(std::max(1, pixels));
    return font;
}

} // namespace

QFont MakeQFont(const LOGFONT& lf)
{
    // One cache per thread, so it needs no lock. The key is the raw bytes of the LOGFONT: two that
    // differ just in bytes behind the name's terminator get separate, equal entries.
    thread_local std::map<std::string, QFont> cache;
    const std::string key(reinterpret_cast<const char*>(&lf), sizeof(LOGFONT));
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    // Emptied as a whole to bound its size. Fonts are returned by value, so those handed out
    // earlier stay valid.
    if (cache.size() > 256) cache.clear();
    return cache.emplace(key, BuildFont(lf)).first->second;
}

// Falls back to the system font when none is selected. The result refers to the font object
// itself, so keep the DC locked while using it.
const LOGFONT& DcFont(const DcData& dc)
{
    return dc.state.font ? dc.state.font->font : StockObject(SYSTEM_FONT)->font;
}

} // namespace qxgdi

using namespace qxgdi;

namespace {

// Held while the hook runs: calls from several drawing threads come one at a time, and once a hook
// is replaced no call of it is still under way (its captures may go with it).
std::recursive_mutex& HookMutex()
{
    // Recursive, so that a hook may itself draw text or replace the hook on the same thread
    // without locking itself out.
    static std::recursive_mutex m;
    return m;
}

QxTextOutHook& Hook()
{
    static auto* hook = new QxTextOutHook;
    return *hook;
}

void Record(const QxTextOutRecord& record)
{
    std::lock_guard<std::recursive_mutex> lock(HookMutex());
    // A copy, so that a hook that replaces itself does not end the call it runs in.
    const QxTextOutHook hook = Hook();
    if (hook) hook(record);
}

QString Q(const std::string& s)
{
    return QString::fromUtf8(s.data(), static_cast<int>(s.size()));
}

std::string Text(LPCSTR text, int length)
{
    // Null gives an empty string and a negative length means zero-terminated text. Otherwise
    // exactly length bytes are read, so the caller has to have that many.
    if (!text) return {};
    return length < 0 ? std::string(text) : std::string(text, static_cast<size_t>(length));
}

// The average character width as the desktop's fonts define it: the lower-case letters and the
// space weighted by how often they occur in text (per mille). Qt's average is the font file's own
// figure, which newer fonts take over every glyph they hold (accented, Greek, Cyrillic), so it comes
// out a third wider and tab stops land too far right.
int WeightedAverageWidth(const QFont& font)
{
    thread_local std::map<QString, int> cache;
    const QString key = font.key();
    if (const auto it = cache.find(key); it != cache.end()) return it->second;
    // From a to z. The letters add up to 834 and the space brings the sum to 1000, which the
    // division below relies on; a change to one weight needs an opposite change in another.
    static const int kWeights[26] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3,  6, 35, 20,
                                     56, 56, 17, 4,  49,  56, 71, 31, 10, 18, 3, 18, 2};
    constexpr int kSpaceWeight = 166;
    const QFontMetricsF fm(font);
    double sum = fm.horizontalAdvance(QLatin1Char(' ')) * kSpaceWeight;
    for (int i = 0; i < 26; ++i)
        sum += fm.horizontalAdvance(QLatin1Char(static_cast<char>('a' + i))) * kWeights[i];
    // At least 1, because the tab stops are multiples of this width and are used as divisors.
    const int width = std::max(1, static_cast<int>(std::lround(sum / 1000.0)));
    if (cache.size() > 256) cache.clear();
    cache.emplace(key, width);
    return width;
}

struct Metrics {
    // Has to stay ahead of fm: members are initialised in the order of their declaration, and fm
    // is built from font.
    QFont font;
    QFontMetrics fm;
    explicit Metrics(const DcData& dc) : font(MakeQFont(DcFont(dc))), fm(font) {}
    int Width(const std::string& s) const { return fm.horizontalAdvance(Q(s)); }
    int Height() const { return fm.ascent() + fm.descent(); }
    int AverageWidth() const { return WeightedAverageWidth(font); }
};

RECT ToRect(const QRect& r)
{
    // A RECT's right and bottom lie just outside, while QRect::right() is the last pixel inside. A
    // box at 10 that is 5 wide gives 15 here, where QRect::right() would say 14.
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// Renders one run of text with its top-left at device point `at`, rotated by `degrees` about it.
void Render(DcData& dc, BitmapData& target, const Metrics& m, const std::string& text, QPoint at,
            double degrees, const std::optional<QRect>& clip)
{
    if (text.empty()) return;
    // Two pixels more than measured, so ink that goes slightly beyond the advance on the right or
    // at the bottom still fits the mask.
    const int w = m.Width(text) + 2, h = m.Height() + 2;
    // No corner of the turned text can be farther from `at` than its diagonal. For 38 by 16 pixels
    // that is 41.2, rounded up to 42, so the mask is a square of 84 with `at` in its middle.
    const int reach = degrees == 0 ? 0 : static_cast<int>(std::ceil(std::hypot(w, h)));
    const QRect box =
        degrees == 0 ? QRect(at, QSize(w, h)) : QRect(at - QPoint(reach, reach), QSize(2 * reach, 2 * reach));
    QImage mask(box.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        // The block ends the painter before FillMask reads the image.
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setFont(m.font);
        painter.setPen(Qt::black);
        painter.translate(at - box.topLeft());
        // Qt turns clockwise for positive angles, while an escapement counts counterclockwise.
        painter.rotate(-degrees);
        // drawText expects the baseline, so going down by the ascent puts the top of the text at
        // the origin.
        painter.drawText(QPoint(0, m.fm.ascent()), Q(text));
    }
    // The call's clip is combined with the DC's own for this one fill and then taken off again.
    // The DC has to be locked by the caller, since its state is changed meanwhile.
    const std::optional<QRegion> saved = dc.state.clip;
    if (clip) dc.state.clip = saved ? (*saved & *clip) : QRegion(*clip);
    FillMask(dc, target, mask, box.topLeft(), Ink::Solid(target, dc.state.text), R2_COPYPEN);
    dc.state.clip = saved;
}

// Locks the DC and its target for a text call.
struct TextCall {
    // Declared before the locks on purpose: members are destroyed in reverse order, so the mutexes
    // are released before the objects that hold them can go. The DC is locked first, then its
    // target. An unknown handle leaves dc null and nothing locked; a DC without a target leaves
    // target null.
    std::shared_ptr<DcData> dc;
    std::shared_ptr<BitmapData> target;
    std::unique_lock<std::recursive_mutex> dcLock, targetLock;
    explicit TextCall(HDC handle) : dc(FindDc(handle))
    {
        if (!dc) return;
        dcLock = std::unique_lock<std::recursive_mutex>(dc->mutex);
        target = dc->TargetShared();
        if (target) targetLock = std::unique_lock<std::recursive_mutex>(target->lock);
    }
};

// ---- DrawText's layout ----------------------------------------------------------------------------

struct Line {
    std::string text;
    // Counted in bytes of text after the marks have been taken out; -1 for none.
    int prefix = -1; // index of the underlined character
};

Line StripPrefix(const std::string& s, UINT format);

// Tabs become the blanks up to the next stop. The stops count from what shows: the prefix marks
// ("&") of the text before a tab take no room, so "&Open\tCtrl+O" and "&Save\tCtrl+S" line up.
std::string ExpandTabs(const std::string& s, const Metrics& m, int tabChars, UINT format)
{
    if (s.find('\t') == std::string::npos) return s;
    // Not zero, as the average width is at least 1 and the callers pass at least one character per
    // tab.
    const int stop = m.AverageWidth() * tabChars;
    // Measured without the marks, though out keeps them: Layout strips them after this step.
    const auto shown = [&](const std::string& t) { return m.Width(StripPrefix(t, format).text); };
    std::string out;
    for (char c : s) {
        if (c != '\t') {
            out += c;
            continue;
        }
        // The next stop strictly beyond the text: with stops every 40 pixels both 40 and 50 lead
        // to 80.
        const int next = (shown(out) / stop + 1) * stop;
        // At least one blank is added. Blanks have a whole width, so the text may end a little
        // past the stop: with blanks of 3 pixels, 50 reaches 80 after ten, but 51 reaches 81.
        do
            out += ' ';
        while (shown(out) < next);
    }
    return out;
}

// A doubled mark stands for a real "&", and the first single one sets the underline: "Save &&
// E&xit" becomes "Save & Exit" with prefix 8, the x. A mark at the very end is dropped.
Line StripPrefix(const std::string& s, UINT format)
{
    Line line;
    if (format & DT_NOPREFIX) {
        line.text = s;
        return line;
    }
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size()) {
            ++i;
            if (s[i] != '&' && line.prefix < 0) line.prefix = static_cast<int>(line.text.size());
        } else if (s[i] == '&') {
            continue;
        }
        line.text += s[i];
    }
    // The marks are still removed; just the underline is left out.
    if (format & DT_HIDEPREFIX) line.prefix = -1;
    return line;
}

std::string EndEllipsis(const std::string& s, const Metrics& m, int width, bool words)
{
    if (m.Width(s) <= width) return s;
    std::string cut = s;
    // Each turn shortens cut, so the loop ends. If not even the dots fit, they are returned alone
    // and are wider than asked.
    while (!cut.empty() && m.Width(cut + "...") > width) {
        if (words) {
            const size_t space = cut.find_last_of(' ');
            // Goes back to the last blank and drops it too: "open the file" is tried as "open
            // the..." and then "open...". Once no blank is left, single characters go.
            cut.resize(space == std::string::npos ? cut.size() - 1 : space);
        } else {
            cut.pop_back();
        }
    }
    return cut + "...";
}

std::string PathEllipsis(const std::string& s, const Metrics& m, int width)
{
    if (m.Width(s) <= width) return s;
    const size_t slash = s.find_last_of("\\/");
    if (slash == std::string::npos) return EndEllipsis(s, m, width, false);
    // The last part keeps its separator and is not shortened, so the result can still be too wide
    // once head is empty. The directories lose characters from their end, which leaves the start
    // of the path readable. Either kind of slash counts.
    const std::string tail = s.substr(slash);
    std::string head = s.substr(0, slash);
    while (!head.empty() && m.Width(head + "..." + tail) > width)
        head.pop_back();
    return head + "..." + tail;
}

std::vector<std::string> WrapWords(const std::string& s, const Metrics& m, int width)
{
    std::vector<std::string> lines;
    // The blanks before the first word stay on the first line: expanded tabs there place its text.
    const size_t lead = std::min(s.find_first_not_of(' '), s.size());
    std::string current = s.substr(0, lead);
    // Until the first word is in, nothing may break and no blank is added, because the leading
    // ones are already in current.
    bool worded = false;
    size_t i = lead;
    // Runs once more when i equals the size, so an empty text still gives one empty line. Blanks
    // in a row give empty words, which keeps their number when they are joined again.
    while (i <= s.size()) {
        size_t end = s.find(' ', i);
        if (end == std::string::npos) end = s.size();
        const std::string word = s.substr(i, end - i);
        const bool joined = worded && !current.empty();
        const std::string candidate = joined ? current + " " + word : current + word;
        // At 6 pixels per character and a width of 60, "alpha beta" just fits and "gamma" starts a
        // new line; the blank at the break is dropped. A word that is too wide by itself gets a
        // line of its own, uncut.
        if (joined && m.Width(candidate) > width) {
            lines.push_back(current);
            current = word;
        } else {
            current = candidate;
        }
        worded = true;
        i = end + 1;
    }
    lines.push_back(current);
    return lines;
}

std::vector<Line> Layout(const std::string& text, UINT format, const Metrics& m, int width, int tabChars)
{
    std::vector<std::string> raw;
    if (format & DT_SINGLELINE) {
        std::string one;
        // Line breaks are removed and not replaced, so two words parted by nothing else run
        // together.
        for (char c : text)
            if (c != '\r' && c != '\n') one += c;
        raw.push_back(one);
    } else {
        // Splits at each newline and drops a carriage return before it. A newline at the end gives
        // one more empty line, and an empty text gives one line, so the result holds at least one.
        size_t start = 0;
        while (true) {
            const size_t nl = text.find('\n', start);
            std::string part = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
            if (!part.empty() && part.back() == '\r') part.pop_back();
            raw.push_back(part);
            if (nl == std::string::npos) break;
            start = nl + 1;
        }
    }
    std::vector<Line> lines;
    for (const std::string& part : raw) {
        // The tabs go first, since ExpandTabs has to see the marks to leave them out of its
        // measuring.
        Line stripped = StripPrefix(format & DT_EXPANDTABS ? ExpandTabs(part, m, tabChars, format) : part, format);
        if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
            const std::vector<std::string> wrapped = WrapWords(stripped.text, m, width);
            for (size_t i = 0; i < wrapped.size(); ++i)
                lines.push_back(Line{wrapped[i], i == 0 ? stripped.prefix : -1});
            continue;
        }
        // At most one kind of shortening applies, the path form ahead of the others. Lines broken
        // at words have left the loop body above and are not shortened.
        if (format & DT_PATH_ELLIPSIS)
            stripped.text = PathEllipsis(stripped.text, m, width);
        else if (format & DT_END_ELLIPSIS)
            stripped.text = EndEllipsis(stripped.text, m, width, false);
        else if (format & DT_WORD_ELLIPSIS)
            stripped.text = EndEllipsis(stripped.text, m, width, true);
        lines.push_back(stripped);
    }
    return lines;
}

int DrawTextImpl(HDC handle, const std::string& text, LPRECT rect, UINT format, int tabChars, int leftMargin,
                 int rightMargin)
{
    TextCall call(handle);
    if (!call.dc || !rect) return 0;
    DcData& dc = *call.dc;
    const Metrics m(dc);
    RECT area = *rect;
    area.left += leftMargin;
    area.right -= rightMargin;
    const int width = area.right - area.left;
    const std::vector<Line> lines = Layout(text, format, m, width, tabChars);
    const int lineHeight = m.Height() + ((format & DT_EXTERNALLEADING) ? m.fm.leading() : 0);
    int widest = 0;
    for (const Line& l : lines)
        widest = std::max(widest, m.Width(l.text));
    const int total = lineHeight * static_cast<int>(lines.size());
    // Measures without drawing or calling the hook, and works without a target. Left and top stay:
    // with left 10, margins of 4 and a widest line of 50, right becomes 10 + 4 + 50 + 4 = 68.
    if (format & DT_CALCRECT) {
        rect->right = area.left + widest + rightMargin;
        rect->bottom = rect->top + total;
        return total;
    }
    int top = area.top;
    // Vertical placing applies to single lines alone. A 16 pixel line centred between 0 and 30
    // starts at 7.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = area.top + (area.bottom - area.top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            top = area.bottom - lineHeight;
    }
    // Covers the caller's whole rectangle, margins included. This QRect constructor takes the last
    // pixel inside, hence the - 1 on right and bottom.
    const std::optional<QRect> clip =
        (format & DT_NOCLIP)
            ? std::nullopt
            : std::optional<QRect>(dc.ToDevice(
                  QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1))));
    // A rotated font turns each line about its top-left corner, as the text output it makes does.
    const double degrees = DcFont(dc).lfEscapement / 10.0;
    QRect bounds;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        const int w = m.Width(line.text);
        int x = area.left;
        if (format & DT_CENTER)
            x = area.left + (width - w) / 2;
        else if (format & DT_RIGHT)
            x = area.right - w;
        const int y = top + static_cast<int>(i) * lineHeight;
        const QRect box(x, y, w, lineHeight);
        bounds = bounds.isNull() ? box : bounds.united(box);
        // Without a target a line is neither drawn nor reported to the hook, but the height is
        // still returned.
        if (!call.target) continue;
        if (dc.state.bkMode == OPAQUE && w > 0 && degrees == 0) {
            const std::optional<QRegion> saved = dc.state.clip;
            if (clip) dc.state.clip = saved ? (*saved & *clip) : QRegion(*clip);
            FillDevice(dc, *call.target, dc.ToDevice(box), Ink::Solid(*call.target, dc.state.bk), R2_COPYPEN);
            dc.state.clip = saved;
        }
        Render(dc, *call.target, m, line.text, dc.ToDevice(QPoint(x, y)), degrees, clip);
        if (line.prefix >= 0 && degrees == 0) {
            // The underline starts after the width of the text before the marked character, and is
            // one pixel high.
            const int ux = x + m.Width(line.text.substr(0, static_cast<size_t>(line.prefix)));
            const int uw = m.Width(line.text.substr(static_cast<size_t>(line.prefix), 1));
            FillDevice(dc, *call.target, dc.ToDevice(QRect(ux, y + m.fm.ascent() + 1, uw, 1)),
                       Ink::Solid(*call.target, dc.state.text), R2_COPYPEN);
        }
        QxTextOutRecord record;
        record.dc = handle;
        // Points into lines, so the hook may use it just during the call; to keep the text it has
        // to copy it.
        record.text = line.text.c_str();
        record.rect = *rect;
        record.bounds = ToRect(box);
        record.format = format;
        record.color = dc.state.text;
        record.drawText = true;
        Record(record);
    }
    // For these two the result is the distance from the rectangle's top to the lower edge of the
    // text: 7 + 16 = 23 for a 16 pixel line centred in 30.
    if ((format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM))) return top - rect->top + lineHeight;
    return total;
}

// The text box of ExtTextOut relative to its reference point, by the DC's alignment.
QPoint TopLeftFor(UINT align, QPoint reference, int width, const Metrics& m)
{
    // The alignment flags share bits: TA_CENTER contains TA_RIGHT, and TA_BASELINE contains
    // TA_BOTTOM. The wider pattern has to be compared in full first, or centred text would be
    // taken for right-aligned.
    int x = reference.x(), y = reference.y();
    if ((align & TA_CENTER) == TA_CENTER)
        x -= width / 2;
    else if (align & TA_RIGHT)
        x -= width;
    if ((align & TA_BASELINE) == TA_BASELINE)
        y -= m.fm.ascent();
    else if (align & TA_BOTTOM)
        y -= m.Height();
    return QPoint(x, y);
}

} // namespace

QxTextOutHook QxSetTextOutHook(QxTextOutHook hook)
{
    std::lock_guard<std::recursive_mutex> lock(HookMutex());
    // The earlier hook goes back to the caller, who can install it again later.
    return std::exchange(Hook(), std::move(hook));
}

BOOL ExtTextOut(HDC handle, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length,
                const INT* dx)
{
    TextCall call(handle);
    if (!call.dc) return FALSE;
    DcData& dc = *call.dc;
    const std::string s = Text(text, static_cast<int>(length));
    const Metrics m(dc);
    const UINT align = dc.state.align;
    QPoint reference(x, y);
    // The x and y passed in are ignored then; the text starts at the DC's current position, which
    // is moved on at the end.
    if (align & TA_UPDATECP) reference = dc.state.current;
    int width = 0;
    // dx needs one entry for each byte of the text. Their sum replaces the measured width for both
    // alignment and background.
    if (dx)
        for (size_t i = 0; i < s.size(); ++i)
            width += dx[i];
    else
        width = m.Width(s);
    const QPoint topLeft = TopLeftFor(align, reference, width, m);
    const QRect box(topLeft, QSize(width, m.Height()));
    const std::optional<QRect> clip =
        (rect && (options & ETO_CLIPPED))
            ? std::optional<QRect>(dc.ToDevice(
                  QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1))))
            : std::nullopt;
    const double degrees = DcFont(dc).lfEscapement / 10.0;
    if (call.target) {
        BitmapData& target = *call.target;
        const Ink back = Ink::Solid(target, dc.state.bk);
        // Does not depend on the text, so a call with an empty string can be used to fill a
        // rectangle.
        if (rect && (options & ETO_OPAQUE))
            FillDevice(
                dc, target,
                dc.ToDevice(QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1))),
                back, R2_COPYPEN);
        if (dc.state.bkMode == OPAQUE && degrees == 0) {
            const std::optional<QRegion> saved = dc.state.clip;
            if (clip) dc.state.clip = saved ? (*saved & *clip) : QRegion(*clip);
            FillDevice(dc, target, dc.ToDevice(box), back, R2_COPYPEN);
            dc.state.clip = saved;
        }
        if (dx) {
            // The bytes are drawn one by one, each at the sum of the entries before it: dx of 10
            // and 8 puts them at 0 and 10.
            int offset = 0;
            for (size_t i = 0; i < s.size(); ++i) {
                Render(dc, target, m, s.substr(i, 1), dc.ToDevice(topLeft + QPoint(offset, 0)), degrees,
                       clip);
                offset += dx[i];
            }
        } else if (degrees != 0) {
            // Rotation is about the reference point.
            const double a = degrees * M_PI / 180.0;
            // Render turns about the top-left corner, so that corner is first turned about the
            // reference point. With baseline alignment, an ascent of 12 and 90 degrees, the shift
            // (0, -12) becomes (-12, 0): the corner lies to the left of the reference.
            const QPoint shift = topLeft - reference;
            const QPoint rotated(
                static_cast<int>(std::lround(shift.x() * std::cos(a) + shift.y() * std::sin(a))),
                static_cast<int>(std::lround(-shift.x() * std::sin(a) + shift.y() * std::cos(a))));
            Render(dc, target, m, s, dc.ToDevice(reference + rotated), degrees, clip);
        } else {
            Render(dc, target, m, s, dc.ToDevice(topLeft), 0, clip);
        }
    }
    // The width is added along x, so a 14 pixel text started at 10 leaves the next call at 24.
    if (align & TA_UPDATECP) dc.state.current = reference + QPoint(width, 0);
    QxTextOutRecord record;
    record.dc = handle;
    record.text = s.c_str();
    record.rect = rect ? *rect : ToRect(box);
    record.bounds = ToRect(box);
    // The options are in the low 16 bits and the DC's alignment is in the high ones.
    record.format = options | (align << 16);
    record.color = dc.state.text;
    Record(record);
    return TRUE;
}

BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int length)
{
    // A negative length becomes 0 and draws nothing; it does not mean zero-terminated here, as it
    // does for DrawText.
    return ExtTextOut(dc, x, y, 0, nullptr, text, static_cast<UINT>(std::max(length, 0)), nullptr);
}

int DrawText(HDC dc, LPCSTR text, int length, LPRECT rect, UINT format)
{
    // With DT_TABSTOP the second byte of the format holds the tab width in characters: 0x0480
    // means 4. The same bits are otherwise flags such as DT_CALCRECT (0x0400), so they are cleared
    // before the format goes on.
    const int tabs = (format & DT_TABSTOP) ? std::max(1, static_cast<int>((format >> 8) & 0xFF)) : 8;
    if (format & DT_TABSTOP) format &= ~0xFF00u;
    return DrawTextImpl(dc, Text(text, length), rect, format, tabs, 0, 0);
}

int DrawTextEx(HDC dc, LPSTR text, int length, LPRECT rect, UINT format, LPDRAWTEXTPARAMS params)
{
    const int tabs = params && params->iTabLength > 0 ? params->iTabLength : 8;
    const int height = DrawTextImpl(dc, Text(text, length), rect, format, tabs,
                                    params ? params->iLeftMargin : 0, params ? params->iRightMargin : 0);
    // The length of the whole text in bytes, whether or not it was clipped or shortened.
    if (params) params->uiLengthDrawn = static_cast<UINT>(Text(text, length).size());
    return height;
}

LONG TabbedTextOut(HDC handle, int x, int y, LPCSTR text, int length, int tabCount, const INT* tabPositions,
                   int tabOrigin)
{
    // Held across all parts. The TextOut calls below lock the same DC again, which works because
    // its mutex is recursive.
    TextCall call(handle);
    if (!call.dc) return 0;
    const Metrics m(*call.dc);
    const std::string s = Text(text, length);
    // A single position is a spacing that repeats. With none or several, the spacing is eight
    // average characters, used once the list is exhausted.
    const int defaultStop =
        tabCount == 1 && tabPositions ? std::max(1, tabPositions[0]) : 8 * m.AverageWidth();
    int pen = x;
    size_t start = 0;
    // Allows start to equal the size, so a tab at the very end still moves the pen and counts in
    // the returned width.
    while (start <= s.size()) {
        const size_t tab = s.find('\t', start);
        const std::string part = s.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
        TextOut(handle, pen, y, part.c_str(), static_cast<int>(part.size()));
        pen += m.Width(part);
        if (tab == std::string::npos) break;
        int next = 0;
        if (tabCount > 1 && tabPositions) {
            // Takes the first position in the list beyond the pen; next doubles as the mark that
            // one was found.
            for (int i = 0; i < tabCount && !next; ++i)
                if (tabOrigin + tabPositions[i] > pen) next = tabOrigin + tabPositions[i];
        }
        // Stops count from tabOrigin: with origin 10, spacing 40 and the pen at 65 this is (55 /
        // 40 + 1) * 40 + 10 = 90.
        if (!next) next = tabOrigin + ((pen - tabOrigin) / defaultStop + 1) * defaultStop;
        pen = next;
        start = tab + 1;
    }
    // Width in the low word and height in the high word, each cut to 16 bits.
    return static_cast<LONG>(MAKELONG(static_cast<WORD>(pen - x), static_cast<WORD>(m.Height())));
}

BOOL GrayString(HDC dc, HBRUSH brush, GRAYSTRINGPROC output, LPARAM data, int length, int x, int y, int, int)
{
    // A callback takes over entirely: position, brush and colour are not used then. Without one,
    // data is read as the text itself, and has to be zero-terminated if length is 0.
    if (output) return output(dc, data, length);
    COLORREF color = GetSysColor(COLOR_GRAYTEXT);
    // The brush's colour wins over the system's grey. The DC's own text colour is put back after
    // the output.
    if (auto b = FindObject(brush, OBJ_BRUSH)) color = b->brush.lbColor;
    const COLORREF previous = SetTextColor(dc, color);
    const auto* text = reinterpret_cast<LPCSTR>(data);
    const BOOL ok = TextOut(dc, x, y, text, length > 0 ? length : static_cast<int>(std::strlen(text)));
    SetTextColor(dc, previous);
    return ok;
}

BOOL GetTextExtentPoint32(HDC handle, LPCSTR text, int length, LPSIZE size)
{
    auto dc = FindDc(handle);
    if (!dc || !size) return FALSE;
    // Measuring needs no target, so just the DC is locked and TextCall is not used.
    std::lock_guard<std::recursive_mutex> lock(dc->mutex);
    const Metrics m(*dc);
    *size = SIZE{m.Width(Text(text, std::max(length, 0))), m.Height()};
    return TRUE;
}

BOOL GetTextMetrics(HDC handle, LPTEXTMETRIC tm)
{
    auto dc = FindDc(handle);
    if (!dc || !tm) return FALSE;
    std::lock_guard<std::recursive_mutex> lock(dc->mutex);
    const Metrics m(*dc);
    const LOGFONT& lf = DcFont(*dc);
    *tm = TEXTMETRIC{};
    tm->tmAscent = m.fm.ascent();
    tm->tmDescent = m.fm.descent();
    tm->tmHeight = m.Height();
    // The part of the cell beyond the em size: a height of 16 with a 13 pixel font gives 3.
    tm->tmInternalLeading = std::max(0, tm->tmHeight - m.font.pixelSize());
    tm->tmExternalLeading = std::max(0, m.fm.leading());
    tm->tmAveCharWidth = m.AverageWidth();
    tm->tmMaxCharWidth = m.fm.maxWidth();
    tm->tmWeight = lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight;
    tm->tmItalic = lf.lfItalic;
    tm->tmUnderlined = lf.lfUnderline;
    tm->tmStruckOut = lf.lfStrikeOut;
    tm->tmFirstChar = 32;
    tm->tmLastChar = 126;
    tm->tmDefaultChar = '?';
    tm->tmBreakChar = ' ';
    tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = 96;
    tm->tmPitchAndFamily = static_cast<BYTE>(m.font.fixedPitch() ? 0 : 1); // bit 0 set: variable pitch
    return TRUE;
}

int GetTextFace(HDC handle, int count, LPSTR face)
{
    auto dc = FindDc(handle);
    if (!dc) return 0;
    std::lock_guard<std::recursive_mutex> lock(dc->mutex);
    const LOGFONT& lf = DcFont(*dc);
    // The name as it was asked for, not the installed face it is mapped to: "Arial" stays "Arial".
    // The count is limited because a full field has no terminator.
    const size_t n = strnlen(lf.lfFaceName, LF_FACESIZE);
    // A null buffer asks for the size needed, terminator included: 6 for "Arial". The copying path
    // below returns the length without it.
    if (!face) return static_cast<int>(n + 1);
    if (count <= 0) return 0;
    // Leaves room for the terminator: with a count of 4, "Arial" becomes "Ari" and the result is
    // 3.
    const size_t copied = std::min(n, static_cast<size_t>(count - 1));
    std::memcpy(face, lf.lfFaceName, copied);
    face[copied] = 0;
    return static_cast<int>(copied);
}
