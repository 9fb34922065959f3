// tests/content/ArenaDataTest.cpp: arena files are checked once, with errors naming file, field and problem.
#include "content/ArenaData.h"

#include "support/TempDir.h"
#include "tools/ArenaGenerator.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace {

using content::ArenaLoad;
using nlohmann::json;

// Builds a fresh document for arena 17 by generating it, writing it out as text and parsing that
// text, so a test can edit the JSON freely without touching the generator's data. Tests that use
// it must also pass 17 to ReadArena, because the reader compares the document's "level" with the
// number it is given.
json ValidArena() {
    return json::parse(content::WriteArena(tools::GenerateArena(17)));
}

// Equality is judged by writing both arenas and comparing the texts, so one comparison covers
// whatever WriteArena puts in a file and no field list has to be kept up here.
TEST(ArenaData, TheGeneratedFileReadsBackUnchanged) {
    const content::ArenaData original = tools::GenerateArena(17);
    const ArenaLoad load = content::ReadArena(json::parse(content::WriteArena(original)), 17);
    // This has to stop the test, since the next line dereferences load.arena. The conditional
    // keeps the failure message itself from indexing an empty error list.
    ASSERT_TRUE(load.arena) << (load.errors.empty() ? "" : load.errors[0]);
    EXPECT_EQ(content::WriteArena(*load.arena), content::WriteArena(original));
}

TEST(ArenaData, BadFieldsAreNamedWithTheirProblem) {
    // One broken document: spoil edits a valid document in place, and expected is the complete
    // text of the first error that ReadArena must then report.
    struct Case {
        const char* name;
        std::function<void(json&)> spoil;
        const char* expected;
    };
    // Some expected texts depend on what the generator makes for level 17: eight spawn points, so
    // erasing one entry of startingKills leaves 7 against 8, and one floor piece. If the generator
    // changes those amounts, these texts change with it.
    const Case cases[] = {
        {"point with two numbers",
         [](json& d) {
             // Index 3 is spoiled rather than index 0, so the message has to carry the index of
             // the bad entry and not merely the name of the list.
             d["spawnPoints"][3] = json::array({1, 2});
         },
         "arena 017: field \"spawnPoints\"[3]: expected [x, y, z]"},
        {"missing field", [](json& d) { d.erase("wanderPoints"); },
         "arena 017: field \"wanderPoints\": missing"},
        {"wrong type", [](json& d) { d["size"] = "big"; },
         "arena 017: field \"size\": expected a number, got \"big\""},
        {"negative thickness", [](json& d) { d["floor"][0]["thickness"] = -1.5; },
         "arena 017: field \"floor\"[0].\"thickness\": must be > 0, got -1.5"},
        {"zero size", [](json& d) { d["size"] = 0; }, "arena 017: field \"size\": must be > 0, got 0"},
        {"float overflow", [](json& d) { d["spawnPoints"][0][0] = 1e39; },
         "arena 017: field \"spawnPoints\"[0][0]: expected a finite number"},
        {"far away", [](json& d) { d["camera"][1] = 5000; },
         "arena 017: field \"camera\"[1]: must be between -1000 and 1000, got 5000"},
        {"absurd force", [](json& d) { d["tuning"]["botWaterForce"] = 1e7; },
         "arena 017: field \"tuning\".\"botWaterForce\": must be between 0 and 5000, got 1e+07"},
        {"absurd speed", [](json& d) { d["tuning"]["playerSpeed"] = 400; },
         "arena 017: field \"tuning\".\"playerSpeed\": must be between 0 and 100, got 400"},
        {"too many wander points",
         [](json& d) {
             // Emptied first so that the count in the message is exactly the 10000 points added
             // below, whatever the generator had put there.
             d["wanderPoints"] = json::array();
             for (int i = 0; i < 10000; ++i)
                 d["wanderPoints"].push_back({1, 2, 3});
         },
         "arena 017: field \"wanderPoints\": at most 256 points, got 10000"},
        {"too many floor pieces",
         [](json& d) {
             // The generated floor has one piece, so a thousand copies of it make the 1001 in the
             // message.
             for (int i = 0; i < 1000; ++i)
                 d["floor"].push_back(d["floor"][0]);
         },
         "arena 017: field \"floor\": at most 64 pieces in the arena, got 1001"},
        {"a deep value",
         [](json& d) { d["size"] = json::parse(std::string(100000, '[') + std::string(100000, ']')); },
         "arena 017: field \"size\": expected a number, got [[[[...]]]]"},
        {"a huge text", [](json& d) { d["family"] = std::string(1000000, 'z'); },
         "arena 017: field \"family\": expected one of \"plain\", \"regions\", \"platforms\", got "
         "\"zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz..."},
        {"a prop on the floor", [](json& d) { d["props"][2]["at"] = d["playerStart"]; },
         "arena 017: field \"props\"[2]: stands on the floor, where it would hide the fighters"},
        {"a prop of no known kind", [](json& d) { d["props"][0]["kind"] = "whale"; },
         "arena 017: field \"props\"[0].\"kind\": expected one of \"buoy\", \"palm\", \"ring\", got "
         "\"whale\""},
        {"an unknown pattern", [](json& d) { d["theme"]["pattern"] = "tartan"; },
         "arena 017: field \"theme\".\"pattern\": expected one of \"plain\", \"stripes\", \"checks\", got "
         "\"tartan\""},
        {"wrong level", [](json& d) { d["level"] = 18; },
         "arena 017: field \"level\": must be 17 (the file's number), got 18"},
        {"kills per slot", [](json& d) { d["startingKills"].erase(0); },
         "arena 017: field \"startingKills\": needs one entry per spawn point (8), got 7"},
        {"negative kills", [](json& d) { d["startingKills"][1] = -2; },
         "arena 017: field \"startingKills\"[1]: must be 0 or more, got -2"},
        {"too many bots",
         [](json& d) {
             // Eight generated spawn points plus two make 10, one above the limit of 9.
             for (int i = 0; i < 2; ++i) {
                 // Copying an existing point keeps the new bots over the floor, which leaves their
                 // number as the fault.
                 d["spawnPoints"].push_back(d["spawnPoints"][0]);
                 // The kills list grows in step with the spawn points. Without this the two lists
                 // would differ in length, which is a fault of its own.
                 d["startingKills"].push_back(0);
             }
         },
         "arena 017: field \"spawnPoints\": at most 9 bots, got 10"},
        {"no wander point", [](json& d) { d["wanderPoints"] = json::array(); },
         "arena 017: field \"wanderPoints\": needs at least 1 point, got 0"},
        {"unknown family", [](json& d) { d["family"] = "lava"; },
         "arena 017: field \"family\": expected one of \"plain\", \"regions\", \"platforms\", got \"lava\""},
        {"concave outline",
         [](json& d) { d["floor"][0]["outline"] = json::parse("[[0,0],[10,0],[1,1],[0,10]]"); },
         "arena 017: field \"floor\"[0].\"outline\": must be convex and counter-clockwise seen from above"},
        {"off the floor",
         [](json& d) {
             // The expected text is the floor message, so an x of 500 has to pass the coordinate
             // range check and fail on where it lies. A much larger value could be caught as out
             // of range instead.
             d["spawnPoints"][2] = json::array({500, 3, 0});
         },
         "arena 017: field \"spawnPoints\"[2]: is not over the floor"},
        {"bad colour", [](json& d) { d["theme"]["sky"] = "blue"; },
         "arena 017: field \"theme\".\"sky\": expected a colour \"#RRGGBB\", got \"blue\""},
        {"typo", [](json& d) { d["spwanPoints"] = json::array(); },
         "arena 017: field \"spwanPoints\": unknown field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from its own valid document. Since spoil edits in place, sharing one
        // would let the faults of earlier cases pile up.
        json document = ValidArena();
        c.spoil(document);
        const ArenaLoad load = content::ReadArena(document, 17);
        // A document with a fault yields no arena at all, so a caller can't go on with a half-read
        // one.
        EXPECT_FALSE(load.arena);
        // Guards the index on the next line. A failed ASSERT leaves the whole test, so the cases
        // after it don't run.
        ASSERT_FALSE(load.errors.empty());
        // The first error is compared in full. Further errors that the same edit may cause are not
        // looked at here.
        EXPECT_EQ(load.errors[0], c.expected);
    }
}

// Three faults of different kinds sit in separate fields: a value out of range, a missing field
// and a null where a number belongs.
TEST(ArenaData, EveryProblemIsReportedInOnePass) {
    json document = ValidArena();
    document["size"] = -1;
    document.erase("camera");
    // The key stays in the document with a null value, unlike "camera" above, which is gone
    // altogether.
    document["tuning"]["botSpeed"] = nullptr;
    const ArenaLoad load = content::ReadArena(document, 17);
    // Exactly three means that reading goes on after a bad field and that no fault drags a
    // follow-on error behind it.
    EXPECT_EQ(load.errors.size(), 3u);
}

// Two million bad spawn points name the first problems and count the rest instead of printing each.
TEST(ArenaData, AFileWithManyProblemsNamesTheFirstAndCountsTheRest) {
    json document = ValidArena();
    document["startingKills"] = json::array();
    // Thirty entries of -1 give thirty errors, and the list no longer matches the eight spawn
    // points, which gives one more.
    for (int i = 0; i < 30; ++i) {
        document["startingKills"].push_back(-1);
    }
    // A fault in a different field brings the total to 32: thirty negative entries, one wrong
    // length and one bad colour.
    document["theme"]["sky"] = "blue";
    const ArenaLoad load = content::ReadArena(document, 17);
    // Twenty errors are spelled out and one closing line counts the others, so the list has 21
    // entries and 32 - 20 = 12 are left for that line.
    ASSERT_EQ(load.errors.size(), 21u);
    EXPECT_EQ(load.errors.back(), "arena 017: 12 more problems");
}

TEST(ArenaData, MissingAndMalformedFilesAreErrorsNotCrashes) {
    // The directory starts without a 042.json, so the first load meets a missing file. The later
    // steps write that same file again with different contents.
    test::TempDir dir;
    const ArenaLoad missing = content::LoadArena(dir.path(), 42);
    ASSERT_EQ(missing.errors.size(), 1u);
    // rfind with position 0 matches at the very start or not at all, so this is a "starts with"
    // check. The rest of the message is left open because the temporary path differs between runs.
    EXPECT_EQ(missing.errors[0].rfind("arena 042: cannot open ", 0), 0u) << missing.errors[0];

    std::ofstream(dir / "042.json") << "{\n  \"level\": 42,\n  \"size\": 20,,\n}";
    const ArenaLoad broken = content::LoadArena(dir.path(), 42);
    ASSERT_EQ(broken.errors.size(), 1u);
    EXPECT_EQ(broken.errors[0], "arena 042: not valid JSON at line 3, column 14");

    // 1e400 is well-formed JSON, but the largest double is about 1.8e308. The parser therefore
    // fails on the value and not on the syntax, and the message gives that reason instead of a
    // line and column.
    std::ofstream(dir / "042.json", std::ios::trunc) << "{\"level\": 42, \"size\": 1e400}";
    const ArenaLoad huge = content::LoadArena(dir.path(), 42);
    ASSERT_EQ(huge.errors.size(), 1u);
    EXPECT_EQ(huge.errors[0].rfind("arena 042: not valid JSON: a number too large", 0), 0u) << huge.errors[0];

    // This text parses without error, so the fault is the shape of the document: a list at the top
    // where an object is needed.
    std::ofstream(dir / "042.json", std::ios::trunc) << "[1, 2, 3]";
    EXPECT_EQ(content::LoadArena(dir.path(), 42).errors.at(0),
              "arena 042: expected a JSON object at the top");
}

} // namespace

namespace {

// Level 4 is generated as a platforms arena, the family with tiles. It goes through text and back
// like ValidArena, so every call hands out an independent document.
json PlatformArena() {
    return json::parse(content::WriteArena(tools::GenerateArena(4)));
}

// The undamaged layout is checked first. If it didn't read back, the errors of the spoiled copies
// below would prove nothing about the spoiling.
TEST(ArenaData, ThePlatformLayoutReadsBackAndItsFaultsAreNamed) {
    const ArenaLoad good = content::ReadArena(PlatformArena(), 4);
    ASSERT_TRUE(good.arena) << (good.errors.empty() ? "" : good.errors[0]);
    EXPECT_EQ(content::WriteArena(*good.arena), content::WriteArena(tools::GenerateArena(4)));

    struct Case {
        const char* name;
        std::function<void(json&)> spoil;
        const char* expected;
    };
    // Each edit stays valid in other respects so that the intended check answers. A destroyTime of
    // 5 lies within 3 to 3600, for example, and fails because the tile of order 0 falls at 15. The
    // generated arena has eight tiles, with orders 0 to 7.
    const Case cases[] = {
        {"no tiles", [](json& d) { d.erase("tiles"); }, "arena 004: field \"tiles\": missing"},
        {"short timer", [](json& d) { d["tiles"][0]["destroyTime"] = 2; },
         "arena 004: field \"tiles\"[0].\"destroyTime\": must be between 3 and 3600, got 2"},
        {"repeated index", [](json& d) { d["tiles"][1]["index"] = d["tiles"][0]["index"]; },
         "arena 004: field \"tiles\"[1].\"index\": repeats 0"},
        {"order out of range", [](json& d) { d["tiles"][0]["order"] = 99; },
         "arena 004: field \"tiles\"[0].\"order\": must be between 0 and 7, got 99"},
        {"falls out of order", [](json& d) { d["tiles"][1]["destroyTime"] = 5; },
         "arena 004: field \"tiles\"[1].\"destroyTime\": falls before the tile of order 0 (5 < 15)"},
        {"a point too few",
         [](json& d) {
             // Eight tiles at five points each need 40, and one more over the core makes 41. Forty
             // points are thus one short. The count is reported first, before any complaint about
             // where these points lie.
             d["enemyPoints2"] = json::array();
             for (int i = 0; i < 40; ++i)
                 d["enemyPoints2"].push_back({0, 3, 0});
         },
         "arena 004: field \"enemyPoints2\": needs 5 points per tile and at least one over the core (41), "
         "got 40"},
        {"point off its tile",
         [](json& d) {
             // The last entry has index 44, so the generated list holds 45 points, more than the
             // 41 required. Moving one keeps the count valid and leaves its position as the fault.
             d["enemyPoints2"].back() = json::array({0, 3, 0});
         },
         "arena 004: field \"enemyPoints2\"[44]: is not over the tile of order 0"},
        {"bad mesh setting", [](json& d) { d["navigation"]["cellSize"] = 0; },
         "arena 004: field \"navigation\".\"cellSize\": must be > 0.05, got 0"},
        {"bad agent setting", [](json& d) { d["agent"]["speed"] = -1; },
         "arena 004: field \"agent\".\"speed\": must be > 0, got -1"},
        {"unknown tile field", [](json& d) { d["tiles"][0]["colour"] = "red"; },
         "arena 004: field \"tiles\"[0].\"colour\": unknown field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json document = PlatformArena();
        c.spoil(document);
        const ArenaLoad load = content::ReadArena(document, 4);
        EXPECT_FALSE(load.arena);
        ASSERT_FALSE(load.errors.empty());
        EXPECT_EQ(load.errors[0], c.expected);
    }
}

TEST(ArenaData, OnlyAPlatformsArenaCarriesTiles) {
    json plain = ValidArena();
    // The tiles come from an arena in which they are valid, so the complaint is about their
    // presence in this family and not about their contents.
    plain["tiles"] = PlatformArena()["tiles"];
    EXPECT_EQ(content::ReadArena(plain, 17).errors.at(0),
              "arena 017: field \"tiles\": only a platforms arena has tiles");
}

// Level 12: four platforms round a hole, the player in region 0.
constexpr int kRegionLevel = 12;

// The document is built anew on each call, which lets the cases below fetch an untouched
// playerStart or regions list from a second copy while they spoil the first.
json RegionArena() {
    return json::parse(content::WriteArena(tools::GenerateArena(kRegionLevel)));
}

TEST(ArenaData, TheRegionLayoutReadsBackAndEveryBrokenReferenceIsNamed) {
    const content::ArenaData generated = tools::GenerateArena(kRegionLevel);
    // The cases below index regions 0 to 3 and quote a count of 4 in their texts. A generator that
    // made another layout for this level stops the test here instead of failing in each case.
    ASSERT_EQ(generated.family, content::ArenaFamily::Regions);
    ASSERT_EQ(generated.regions.size(), 4u);
    const ArenaLoad good = content::ReadArena(RegionArena(), kRegionLevel);
    ASSERT_TRUE(good.arena) << (good.errors.empty() ? "" : good.errors[0]);
    EXPECT_EQ(content::WriteArena(*good.arena), content::WriteArena(generated));
    // Everything reading the arena as a whole sees the regions' bots in slot order.
    size_t slot = 0;
    for (const content::ArenaRegion& region : good.arena->regions) {
        for (const glm::vec3& spawn : region.spawnPoints) {
            // The slot runs on across the regions: the flat list holds the bots of region 0, then
            // those of region 1, and so on. at() throws if that list is too short, and the check
            // after the loop catches one that is too long.
            EXPECT_EQ(good.arena->spawnPoints.at(slot++), spawn);
        }
    }
    EXPECT_EQ(slot, good.arena->spawnPoints.size());

    // Region 1's platform, for faults that move things onto or off it.
    const content::RegionMarker& marker1 = generated.regions[1].markers[0];
    // The expected text is a std::string here, because the loop below asks whether it is empty to
    // choose between an exact comparison and a search for a phrase.
    struct Case {
        const char* name;
        std::function<void(json&)> spoil;
        std::string expected;
    };
    const Case cases[] = {
        {"a gate into no region", [](json& d) { d["regions"][1]["changeRegion"][0]["nextRegionID"] = 7; },
         "arena 012: field \"regions\"[1].\"changeRegion\"[0].\"nextRegionID\": names region 7, but the "
         "arena "
         "has 4 (0 to 3)"},
        {"a region without wander points",
         [](json& d) {
             d["regions"][2]["wanderPoints"] = json::array();
             d["regions"][2]["changeRegion"] = json::array();
         },
         "arena 012: field \"regions\"[2]: has no wander points: its bots would have nowhere to go"},
        {"more than nine bots",
         [](json& d) {
             // The four regions hold seven bots between them, so six more make the 13 in the
             // message. The limit applies to the sum over the regions.
             for (int i = 0; i < 6; ++i) {
                 d["regions"][3]["spawnPoints"].push_back(d["regions"][3]["spawnPoints"][0]);
                 // Kills are added along with the spawn points so that the lengths of the region's
                 // two lists still agree.
                 d["regions"][3]["startingKills"].push_back(0);
             }
         },
         "arena 012: field \"regions\": needs 1 to 9 bots in all, got 13"},
        {"a marker outside the floor",
         [](json& d) {
             // The platforms of this level stand round a hole, and the middle of the arena is over
             // that hole.
             d["regions"][0]["markers"][0]["centre"] = {0, 3, 0};
         },
         "arena 012: field \"regions\"[0].\"markers\"[0]: is outside the floor"},
        {"a start in region 1 outside its markers",
         [&](json& d) {
             // The player is put on region 1's platform, at the spot where its marker used to be.
             // The position comes from the generated arena, so the edits to the marker below don't
             // shift it.
             d["playerStart"] = {marker1.centre.x, 3, marker1.centre.z};
             // The marker shrinks to one unit and moves five units along x. The player, five units
             // from its new centre, is then outside it while still standing on region 1's floor.
             d["regions"][1]["markers"][0]["size"] = {1, 1, 1};
             d["regions"][1]["markers"][0]["centre"] = {marker1.centre.x + 5, 3, marker1.centre.z};
         },
         "arena 012: field \"playerStart\": stands in region 1 but inside none of its markers, so the bots "
         "would "
         "think the player is in region 0"},
        {"a wander point that spoils the transport",
         [&](json& d) {
             // A second platform of region 1 far off to the side: a point on it stands on the region's floor,
             // but its x with the z of a point on the first platform is over the void.
             json far = d["regions"][1]["floor"][0];
             // The second value of a corner is its z: the copy moves by 40 and 60, and so does the
             // new wander point in x and z. The point therefore lies on the copy just as the
             // marker's centre lies on the first platform.
             for (json& corner : far["outline"]) {
                 corner[0] = corner[0].get<double>() + 40.0;
                 corner[1] = corner[1].get<double>() + 60.0;
             }
             // The copy is added as a further floor piece. The first platform stays as it was, so
             // the region's other points keep their footing.
             d["regions"][1]["floor"].push_back(far);
             d["regions"][1]["wanderPoints"].push_back(
                 {marker1.centre.x + 40.0f, 3, marker1.centre.z + 60.0f});
         },
         ""},
        {"a bot off its region",
         [&](json& d) { d["regions"][1]["spawnPoints"][0] = RegionArena()["playerStart"]; },
         "arena 012: field \"regions\"[1].\"spawnPoints\"[0]: is not over region 1's floor"},
        {"a flat bot list",
         [](json& d) {
             d["spawnPoints"] = json::array({{0, 3, 0}});
         },
         "arena 012: field \"spawnPoints\": a regions arena lists it in each of its regions"},
        {"the bots' speed in the tuning", [](json& d) { d["tuning"]["botSpeed"] = 8; },
         "arena 012: field \"tuning\".\"botSpeed\": a regions arena sets it in each region's \"bot\""},
        {"a region's unknown field", [](json& d) { d["regions"][0]["height"] = 3; },
         "arena 012: field \"regions\"[0].\"height\": unknown field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json document = RegionArena();
        c.spoil(document);
        const ArenaLoad load = content::ReadArena(document, kRegionLevel);
        EXPECT_FALSE(load.arena);
        ASSERT_FALSE(load.errors.empty());
        // With an empty expected text, the first error has to contain the phrase below, and the
        // rest of its wording is left open. Otherwise the whole text must match.
        if (c.expected.empty()) {
            EXPECT_NE(load.errors[0].find("is off the region's floor, where a bot carried there would fall"),
                      std::string::npos)
                << load.errors[0];
        } else {
            EXPECT_EQ(load.errors[0], c.expected);
        }
    }

    json plain = ValidArena();
    // As with the tiles, these are valid regions in an arena of the wrong family.
    plain["regions"] = RegionArena()["regions"];
    EXPECT_EQ(content::ReadArena(plain, 17).errors.at(0),
              "arena 017: field \"regions\": only a regions arena has regions");
}

} // namespace
