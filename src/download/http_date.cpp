#include "download/http_date.h"

#include <array>
#include <cctype>

namespace tavelo::engine {

namespace {

constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Days from 1970-01-01 to the date (proleptic Gregorian calendar).
int64_t DaysFromCivil(int64_t year, int month, int day) {
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yoe = year - era * 400;
    const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}
    bool Number(int digits, int& value) {
        if (text_.size() < static_cast<std::size_t>(digits)) return false;
        value = 0;
        for (int i = 0; i < digits; ++i) {
            if (!std::isdigit(static_cast<unsigned char>(text_[i]))) return false;
            value = value * 10 + (text_[i] - '0');
        }
        text_.remove_prefix(static_cast<std::size_t>(digits));
        return true;
    }
    bool Literal(std::string_view piece) {
        if (text_.substr(0, piece.size()) != piece) return false;
        text_.remove_prefix(piece.size());
        return true;
    }
    bool Month(int& month) {
        for (int i = 0; i < 12; ++i) {
            if (Literal(kMonths[i])) {
                month = i + 1;
                return true;
            }
        }
        return false;
    }
    void Spaces() {
        while (!text_.empty() && text_.front() == ' ') text_.remove_prefix(1);
    }
    void SkipWord() {
        while (!text_.empty() && std::isalpha(static_cast<unsigned char>(text_.front())))
            text_.remove_prefix(1);
    }
    bool Time(int& h, int& m, int& s) {
        return Number(2, h) && Literal(":") && Number(2, m) && Literal(":") && Number(2, s);
    }
    bool AtEnd() const { return text_.empty(); }

  private:
    std::string_view text_;
};

std::optional<int64_t> Seconds(int year, int month, int day, int h, int m, int s) {
    if (day < 1 || day > 31 || h > 23 || m > 59 || s > 60) return std::nullopt;
    return DaysFromCivil(year, month, day) * 86400 + int64_t{h} * 3600 + int64_t{m} * 60 + s;
}

}  // namespace

std::optional<int64_t> ParseHttpDate(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    int year = 0, month = 0, day = 0, h = 0, m = 0, s = 0;
    {
        // Sun, 06 Nov 1994 08:49:37 GMT
        Reader r(text);
        r.SkipWord();
        if (r.Literal(", ") && r.Number(2, day) && r.Literal(" ") && r.Month(month) &&
            r.Literal(" ") && r.Number(4, year) && r.Literal(" ") && r.Time(h, m, s) &&
            r.Literal(" GMT") && r.AtEnd())
            return Seconds(year, month, day, h, m, s);
    }
    {
        // Sunday, 06-Nov-94 08:49:37 GMT: two-digit years below 70 are 20xx.
        Reader r(text);
        r.SkipWord();
        if (r.Literal(", ") && r.Number(2, day) && r.Literal("-") && r.Month(month) &&
            r.Literal("-") && r.Number(2, year) && r.Literal(" ") && r.Time(h, m, s) &&
            r.Literal(" GMT") && r.AtEnd())
            return Seconds(year + (year < 70 ? 2000 : 1900), month, day, h, m, s);
    }
    {
        // Sun Nov  6 08:49:37 1994
        Reader r(text);
        r.SkipWord();
        if (r.Literal(" ") && r.Month(month) && r.Literal(" ")) {
            r.Spaces();
            if ((r.Number(2, day) || r.Number(1, day)) && r.Literal(" ") && r.Time(h, m, s) &&
                r.Literal(" ") && r.Number(4, year) && r.AtEnd())
                return Seconds(year, month, day, h, m, s);
        }
    }
    return std::nullopt;
}

}  // namespace tavelo::engine
