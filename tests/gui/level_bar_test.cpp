// The level-coloured bar: range held, percentage, and the colours it paints.

#include "level_bar.hpp"

#include <QImage>
#include <QTest>
#include <limits>

using rekuper::level_bar;

namespace {

bool near(QColor actual, QColor expected, int tolerance) {
  return std::abs(actual.red() - expected.red()) <= tolerance &&
         std::abs(actual.green() - expected.green()) <= tolerance &&
         std::abs(actual.blue() - expected.blue()) <= tolerance;
}

QString describe(QColor c) { return c.name(QColor::HexRgb); }

}  // namespace

class level_bar_test : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void range_is_held_and_percent_rounds() {
    level_bar bar;
    QCOMPARE(bar.text(), QStringLiteral("0%"));
    bar.set_position(150);
    QCOMPARE(bar.position(), 100);
    QCOMPARE(bar.text(), QStringLiteral("100%"));
    bar.set_position(-3);
    QCOMPARE(bar.position(), 0);

    // A 64-bit range: 5 TiB of which 4 are done.
    constexpr std::int64_t tebi = std::int64_t{1} << 40;
    bar.set_max(5 * tebi);
    bar.set_position(4 * tebi);
    QCOMPARE(bar.position(), 4 * tebi);
    QCOMPARE(bar.text(), QStringLiteral("80%"));
    bar.set_max(std::numeric_limits<std::int64_t>::max());
    bar.set_position(std::numeric_limits<std::int64_t>::max());
    QCOMPARE(bar.text(), QStringLiteral("100%"));

    // An empty range shows 0, also with the position at its end.
    bar.set_max(0);
    QCOMPARE(bar.position(), 0);
    QCOMPARE(bar.text(), QStringLiteral("0%"));
    bar.set_min(7);
    QCOMPARE(bar.maximum(), 7);
    QCOMPARE(bar.position(), 7);
    QCOMPARE(bar.text(), QStringLiteral("0%"));

    // 2 of 3 rounds up, 1 of 3 down, one half up.
    bar.set_min(0);
    bar.set_max(3);
    bar.set_position(2);
    QCOMPARE(bar.text(), QStringLiteral("67%"));
    bar.set_position(1);
    QCOMPARE(bar.text(), QStringLiteral("33%"));
    bar.set_max(200);
    bar.set_position(139);
    QCOMPARE(bar.text(), QStringLiteral("70%"));
  }

  void paints_the_level_colours() {
    // percentage, strong and pale colour of its level
    const struct {
      int percent;
      QColor from;
      QColor to;
    } levels[] = {
        {0, {}, {}},
        {69, QColor(0x00, 0xFF, 0x00), QColor(0xE1, 0xFF, 0xE1)},
        {70, QColor(0xFF, 0xFF, 0x00), QColor(0xFF, 0xFF, 0xCA)},
        {89, QColor(0xFF, 0xFF, 0x00), QColor(0xFF, 0xFF, 0xCA)},
        {90, QColor(0xFF, 0xA9, 0x53), QColor(0xFF, 0xD3, 0xA8)},
        {99, QColor(0xFF, 0xA9, 0x53), QColor(0xFF, 0xD3, 0xA8)},
        {100, QColor(0xFF, 0x00, 0x00), QColor(0xFF, 0xCA, 0xCA)},
    };
    const QColor white(Qt::white);
    const QColor border(0x80, 0x80, 0x80);
    const QColor behind(0x20, 0x40, 0xA0);

    for (const auto& level : levels) {
      QWidget parent;
      parent.setAutoFillBackground(true);
      QPalette palette = parent.palette();
      palette.setColor(QPalette::Window, behind);
      parent.setPalette(palette);
      parent.resize(220, 30);
      level_bar bar(&parent);
      bar.setGeometry(5, 5, 200, 18);
      bar.set_position(level.percent);
      QCOMPARE(bar.text(), QString::number(level.percent) + QLatin1Char('%'));

      const QImage image = parent.grab().toImage();
      const auto at = [&](int x, int y) { return image.pixelColor(5 + x, 5 + y); };
      const QString where = QStringLiteral(" at %1 %").arg(level.percent);

      // Border along the edges, the parent beyond the rounded corners.
      QVERIFY2(near(at(100, 0), border, 2), qPrintable(describe(at(100, 0)) + where));
      QVERIFY2(near(at(100, 17), border, 2), qPrintable(describe(at(100, 17)) + where));
      QVERIFY2(near(at(0, 9), border, 2), qPrintable(describe(at(0, 9)) + where));
      QVERIFY2(near(at(0, 0), behind, 40), qPrintable(describe(at(0, 0)) + where));
      QVERIFY2(near(at(199, 17), behind, 40), qPrintable(describe(at(199, 17)) + where));

      // Filled from the left: the strong colour above, the pale one below.
      if (level.percent == 0) {
        QVERIFY2(near(at(4, 2), white, 0), qPrintable(describe(at(4, 2)) + where));
      } else {
        QVERIFY2(near(at(4, 1), level.from, 12), qPrintable(describe(at(4, 1)) + where));
        QVERIFY2(near(at(4, 16), level.to, 12), qPrintable(describe(at(4, 16)) + where));
        // the fill ends at the share of the inner width
        const int end = 1 + 198 * level.percent / 100;
        QVERIFY2(near(at(end - 3, 3), level.from, 40), qPrintable(describe(at(end - 3, 3)) + where));
      }
      if (level.percent < 100) QVERIFY2(near(at(198, 9), white, 0), qPrintable(describe(at(198, 9)) + where));

      // The percentage is written dark in the middle.
      int dark = 0;
      for (int x = 80; x < 120; ++x)
        for (int y = 3; y < 15; ++y) dark += at(x, y).lightness() < 90;
      QVERIFY2(dark > 10, qPrintable(QStringLiteral("no text") + where));
    }
  }
};

QTEST_MAIN(level_bar_test)
#include "level_bar_test.moc"
