// What a tune becomes for a Linux DVB frontend: delivery system, properties, LNB, voltage, tone
// and DiSEqC by polarisation, band, modulation and the dish's settings; tunes that cannot be
// made, with their reasons.

#include <gtest/gtest.h>
#include <libdvbv5/dvb-fe.h>
#include <libdvbv5/dvb-v5-std.h>

#include "platform/bda/UniversalTune.h"
#include "platform/sources/linux/DvbTuneSettings.h"

namespace {

// Entries of libdvbv5's table: the tuning space's universal LNB twice (the first counts), a
// Ku-band one with another switch, a single-oscillator C-band one, and one whose oscillators
// follow a circular polarisation.
const std::vector<DvbLnb> lnbs = {
    {9750000, 10600000, 11700000, "EXTENDED"}, {9750000, 10600000, 11700000, "UNIVERSAL"},
    {10750000, 11250000, 12200000, "QPH031"},  {5150000, 0, 0, "C-BAND"},
    {5150000, 5750000, 0, "C-MULT"},
};

// Wraps DvbTuneSettingsFor with the fixed table above. The dish defaults to no LNB name and port
// 0, so the LNB is found from the tuning space's oscillators and switch. On refusal the result is
// empty and `reason` holds the text.
std::optional<DvbTuneSettings> SettingsFor(const TuneParameters& tune, std::string& reason,
                                           const DvbDishSettings& dish = {}) {
    return DvbTuneSettingsFor(tune, dish, lnbs, reason);
}

// Every case uses the universal LNB's oscillators, 9750/10600 MHz, with the switch at 11700 MHz.
// The intermediate frequency is the transponder minus its band's oscillator: 11494000 kHz is below
// the switch, giving 11494000 - 9750000 = 1744000, and 12603000 kHz is above it, giving 12603000 -
// 10600000 = 2003000.
TEST(DvbTuneSettings, PropertiesByPolarisationBandAndModulation) {
    struct Case {
        LONG frequency;
        Polarisation polarisation;
        ModulationType modulation;
        uint32_t system;
        std::vector<DvbProperty> properties;
        bool highBand;
        int voltage;
    };
    // QPSK expects DVB-S with four properties. 8PSK, 8VSB and no modulation expect DVB-S2, which
    // adds modulation, pilot, roll-off and stream id, with QPSK as modulation unless 8PSK was
    // asked. Vertical expects 13 V and horizontal 18 V.
    const Case cases[] = {
        {11494000,
         BDA_POLARISATION_LINEAR_V,
         BDA_MOD_QPSK,
         SYS_DVBS,
         {{DTV_FREQUENCY, 1744000},
          {DTV_INVERSION, INVERSION_AUTO},
          {DTV_SYMBOL_RATE, 27500000},
          {DTV_INNER_FEC, FEC_AUTO}},
         false,
         13},
        {10744000,
         BDA_POLARISATION_LINEAR_H,
         BDA_MOD_QPSK,
         SYS_DVBS,
         {{DTV_FREQUENCY, 994000},
          {DTV_INVERSION, INVERSION_AUTO},
          {DTV_SYMBOL_RATE, 27500000},
          {DTV_INNER_FEC, FEC_AUTO}},
         false,
         18},
        {12603000,
         BDA_POLARISATION_LINEAR_H,
         BDA_MOD_8PSK,
         SYS_DVBS2,
         {{DTV_FREQUENCY, 2003000},
          {DTV_INVERSION, INVERSION_AUTO},
          {DTV_SYMBOL_RATE, 27500000},
          {DTV_INNER_FEC, FEC_AUTO},
          {DTV_MODULATION, PSK_8},
          {DTV_PILOT, PILOT_AUTO},
          {DTV_ROLLOFF, ROLLOFF_AUTO},
          {DTV_STREAM_ID, NO_STREAM_ID_FILTER}},
         true,
         18},
        // The modulation a DVBS2 value other than 0 and 2 leaves on the locator.
        {12303000,
         BDA_POLARISATION_LINEAR_V,
         BDA_MOD_8VSB,
         SYS_DVBS2,
         {{DTV_FREQUENCY, 1703000},
          {DTV_INVERSION, INVERSION_AUTO},
          {DTV_SYMBOL_RATE, 27500000},
          {DTV_INNER_FEC, FEC_AUTO},
          {DTV_MODULATION, QPSK},
          {DTV_PILOT, PILOT_AUTO},
          {DTV_ROLLOFF, ROLLOFF_AUTO},
          {DTV_STREAM_ID, NO_STREAM_ID_FILTER}},
         true,
         13},
        {11600000,
         BDA_POLARISATION_LINEAR_V,
         BDA_MOD_NOT_SET,
         SYS_DVBS2,
         {{DTV_FREQUENCY, 1850000},
          {DTV_INVERSION, INVERSION_AUTO},
          {DTV_SYMBOL_RATE, 27500000},
          {DTV_INNER_FEC, FEC_AUTO},
          {DTV_MODULATION, QPSK},
          {DTV_PILOT, PILOT_AUTO},
          {DTV_ROLLOFF, ROLLOFF_AUTO},
          {DTV_STREAM_ID, NO_STREAM_ID_FILTER}},
         false,
         13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frequency);
        std::string reason;
        const std::optional<DvbTuneSettings> settings =
            SettingsFor(UniversalTune(c.frequency, c.polarisation, c.modulation), reason);
        // A refusal ends the test with its reason, since the checks below dereference the result.
        ASSERT_TRUE(settings) << reason;
        EXPECT_EQ(settings->deliverySystem, c.system);
        EXPECT_EQ(settings->properties, c.properties);
        // With no LNB named, the first table entry that matches the oscillators and switch is
        // used: EXTENDED, not the identical UNIVERSAL after it.
        EXPECT_EQ(settings->lnb, lnbs[0]);
        EXPECT_EQ(settings->satellitePort, 0);
        EXPECT_EQ(settings->highBand, c.highBand);
        EXPECT_EQ(settings->voltage, c.voltage);
    }
}

TEST(DvbTuneSettings, TheBandSwitchesAtTheLnbSwitchFrequency) {
    std::string reason;
    // The switch frequency itself is high band: 11699999 kHz is low and 11700000 kHz is high.
    EXPECT_FALSE(
        SettingsFor(UniversalTune(11699999, BDA_POLARISATION_LINEAR_V, BDA_MOD_QPSK), reason)
            ->highBand);
    EXPECT_TRUE(
        SettingsFor(UniversalTune(11700000, BDA_POLARISATION_LINEAR_V, BDA_MOD_QPSK), reason)
            ->highBand);
    // A configured LNB's own switch counts, whatever the tuning space says; an LNB with one
    // oscillator has no high band.
    const TuneParameters tune = UniversalTune(11800000, BDA_POLARISATION_LINEAR_H, BDA_MOD_QPSK);
    // QPH031 switches at 12200000 kHz, so 11800000 kHz is low band here, while the tuning space's
    // switch at 11700000 kHz makes it high on the next line.
    EXPECT_FALSE(SettingsFor(tune, reason, {"QPH031", 0})->highBand);
    EXPECT_TRUE(SettingsFor(tune, reason)->highBand);
    // C-BAND has no second oscillator and a zero switch, so even 12100000 kHz, above the tuning
    // space's switch, stays low band.
    EXPECT_FALSE(SettingsFor(UniversalTune(12100000, BDA_POLARISATION_LINEAR_H, BDA_MOD_QPSK),
                             reason, {"C-BAND", 0})
                     ->highBand);
}

// QPH031 at 12500000 kHz is above its 12200000 switch, giving 12500000 - 11250000 = 1250000.
// C-BAND's single 5150000 oscillator lies above the signal, giving 5150000 - 3840000 = 1310000.
TEST(DvbTuneSettings, TheDishSettingsChooseTheLnbAndTheSwitchPort) {
    struct Case {
        DvbDishSettings dish;
        TuneParameters tune;
        const DvbLnb& lnb;
        uint32_t intermediate;
        int voltage;
        bool tone;
        std::vector<uint8_t> diseqc;
        char burst;
    };
    // The tuning space's oscillators are the universal LNB's in every case; a named LNB needs
    // nothing of them. The switch command's last byte: 0xF0, the port's two bits (port - 1),
    // then horizontal and high band.
    const Case cases[] = {
        {{},
         UniversalTune(12303000, BDA_POLARISATION_LINEAR_V, BDA_MOD_QPSK),
         lnbs[0],
         1703000,
         13,
         true,
         {},
         0},
        {{"", 3},
         UniversalTune(12303000, BDA_POLARISATION_LINEAR_V, BDA_MOD_QPSK),
         lnbs[0],
         1703000,
         13,
         true,
         {0xE0, 0x10, 0x38, 0xF9},
         'A'},
        {{"universal", 1},
         UniversalTune(10744000, BDA_POLARISATION_LINEAR_H, BDA_MOD_QPSK),
         lnbs[1],
         994000,
         18,
         false,
         {0xE0, 0x10, 0x38, 0xF2},
         'A'},
        {{"QPH031", 2},
         UniversalTune(12500000, BDA_POLARISATION_LINEAR_V, BDA_MOD_QPSK),
         lnbs[2],
         1250000,
         13,
         true,
         {0xE0, 0x10, 0x38, 0xF5},
         'B'},
        // The oscillator above the signal.
        {{"C-BAND", 4},
         UniversalTune(3840000, BDA_POLARISATION_LINEAR_H, BDA_MOD_QPSK),
         lnbs[3],
         1310000,
         18,
         false,
         {0xE0, 0x10, 0x38, 0xFE},
         'B'},
        {{"C-BAND", 0},
         UniversalTune(4100000, BDA_POLARISATION_LINEAR_V, BDA_MOD_8PSK),
         lnbs[3],
         1050000,
         13,
         false,
         {},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dish.lnbName + " " + std::to_string(c.dish.diseqcPort));
        std::string reason;
        const std::optional<DvbTuneSettings> settings = SettingsFor(c.tune, reason, c.dish);
        ASSERT_TRUE(settings) << reason;
        // The lower-case name "universal" is expected to find the UNIVERSAL entry, not EXTENDED,
        // which shares its oscillators and switch.
        EXPECT_EQ(settings->lnb, c.lnb);
        EXPECT_EQ(settings->properties[0], (DvbProperty{DTV_FREQUENCY, c.intermediate}));
        EXPECT_EQ(settings->transponderFrequency, c.tune.carrierFrequency);
        EXPECT_EQ(settings->voltage, c.voltage);
        // The tone is expected exactly when the tune is in the high band.
        EXPECT_EQ(settings->highBand, c.tone);
        EXPECT_EQ(settings->satellitePort, c.dish.diseqcPort);
        EXPECT_EQ(settings->diseqcMessage, c.diseqc);
        EXPECT_EQ(settings->toneBurst, c.burst);
    }
}

TEST(DvbTuneSettings, LnbsThatCannotBeUsedSayWhy) {
    TuneParameters tune = UniversalTune(12303000, BDA_POLARISATION_LINEAR_V, BDA_MOD_QPSK);
    tune.lnbSwitch = 12200000;  // the table has no such universal LNB
    std::string reason;
    // QPH031 does switch at 12200 MHz but with other oscillators, so oscillators and switch must
    // all match together.
    EXPECT_FALSE(SettingsFor(tune, reason));
    EXPECT_EQ(reason, "libdvbv5 knows no LNB with oscillators 9750/10600 MHz, switch at 12200 MHz");
    // C-MULT is in the table, with two oscillators and no switch, yet it is refused just like the
    // absent GONE. Each refusal overwrites `reason`, so each check sees only the latest text.
    for (const char* name : {"C-MULT", "GONE"}) {
        EXPECT_FALSE(SettingsFor(tune, reason, {name, 0})) << name;
        EXPECT_EQ(reason, std::string("libdvbv5 has no usable LNB named ") + name);
    }
}

TEST(DvbTuneSettings, SymbolRatesInSymbolsPerSecond) {
    std::string reason;
    // UniversalTune takes ksymbols/s and the property carries symbols per second, so 22000 becomes
    // 22000000. Index 2 is DTV_SYMBOL_RATE in the order the first test shows.
    for (const LONG rate : {1000, 22000, 30000, 45000}) {
        const auto settings = SettingsFor(
            UniversalTune(12303000, BDA_POLARISATION_LINEAR_V, BDA_MOD_QPSK, rate), reason);
        ASSERT_TRUE(settings) << reason;
        EXPECT_EQ(settings->properties[2],
                  (DvbProperty{DTV_SYMBOL_RATE, static_cast<uint32_t>(rate) * 1000}));
    }
}

TEST(DvbTuneSettings, TunesThatCannotBeMadeSayWhy) {
    struct Case {
        TuneParameters tune;
        std::string reason;
    };
    // Each failing tune starts from a valid 12303000 kHz vertical QPSK tune with one field
    // changed, so it is refused for one reason only.
    auto with = [](auto change) {
        TuneParameters tune = UniversalTune(12303000, BDA_POLARISATION_LINEAR_V, BDA_MOD_QPSK);
        change(tune);
        return tune;
    };
    // The last case puts the carrier on the 9750000 kHz low oscillator, so 9750000 - 9750000
    // leaves an intermediate frequency of 0.
    const Case cases[] = {
        {with([](TuneParameters& t) { t.carrierFrequency = 0; }), "no transponder frequency"},
        {with([](TuneParameters& t) { t.carrierFrequency = -1; }), "no transponder frequency"},
        {with([](TuneParameters& t) { t.symbolRate = 0; }),
         "symbol rate 0 ksymbols/s is out of range"},
        {with([](TuneParameters& t) { t.symbolRate = -5; }),
         "symbol rate -5 ksymbols/s is out of range"},
        // More would not fit the kernel's 32 bits of symbols per second.
        {with([](TuneParameters& t) { t.symbolRate = 4294968; }),
         "symbol rate 4294968 ksymbols/s is out of range"},
        {with([](TuneParameters& t) { t.polarisation = BDA_POLARISATION_NOT_SET; }),
         "only horizontal and vertical polarisation can be tuned"},
        {with([](TuneParameters& t) { t.polarisation = BDA_POLARISATION_CIRCULAR_L; }),
         "only horizontal and vertical polarisation can be tuned"},
        {with([](TuneParameters& t) { t.lnbSwitch = -1; }),
         "the LNB's oscillators and switch frequency are not set"},
        {with([](TuneParameters& t) { t.highOscillator = 0; }),
         "the LNB's oscillators and switch frequency are not set"},
        {with([](TuneParameters& t) { t.carrierFrequency = 9750000; }),
         "the LNB's oscillator leaves no intermediate frequency for 9750000 kHz"},
    };
    for (const Case& c : cases) {
        std::string reason;
        EXPECT_FALSE(SettingsFor(c.tune, reason)) << c.reason;
        EXPECT_EQ(reason, c.reason);
    }
    std::string reason;
    // This is the largest rate accepted: 4294967 * 1000 = 4294967000 fits under 4294967295, while
    // 4294968000 does not.
    EXPECT_TRUE(SettingsFor(with([](TuneParameters& t) { t.symbolRate = 4294967; }), reason));
}

TEST(DvbTuneSettings, DescriptionsForMessages) {
    std::string reason;
    // The results are dereferenced, so each tune here must succeed. The universal LNB's
    // descriptions name the band; the C-BAND one below has no band but adds the DiSEqC port.
    EXPECT_EQ(DescribeDvbTune(*SettingsFor(
                  UniversalTune(12303000, BDA_POLARISATION_LINEAR_V, BDA_MOD_8PSK, 27500), reason)),
              "12303000 kHz vertical (high band), 27500 ksymbols/s, DVB-S2 8PSK");
    EXPECT_EQ(DescribeDvbTune(*SettingsFor(
                  UniversalTune(10744000, BDA_POLARISATION_LINEAR_H, BDA_MOD_QPSK, 22000), reason)),
              "10744000 kHz horizontal (low band), 22000 ksymbols/s, DVB-S QPSK");
    EXPECT_EQ(DescribeDvbTune(
                  *SettingsFor(UniversalTune(3840000, BDA_POLARISATION_LINEAR_H, BDA_MOD_QPSK),
                               reason, {"C-BAND", 2})),
              "3840000 kHz horizontal, 27500 ksymbols/s, DVB-S QPSK, DiSEqC port 2");
    EXPECT_EQ(DescribeDvbLnb({9750000, 10600000, 11700000, ""}),
              "oscillators 9750/10600 MHz, switch at 11700 MHz");
    // Oscillators that are not whole megahertz print with three decimals: 5750500 kHz is 5750.500,
    // while 9750000 kHz prints as 9750.
    EXPECT_EQ(DescribeDvbLnb({5150000, 5750500, 0, ""}),
              "oscillators 5150/5750.500 MHz, switch at 0 MHz");
}

}  // namespace
