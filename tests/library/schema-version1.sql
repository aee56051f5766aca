-- The library schema as it stood at schema version 1, before the named openings: the tests make
-- libraries of that version from it, to show how opening one brings it up to date. Never
-- changed.
-- The library schema: tables, indexes, stored queries (views) and the fixed rows of a new
-- library. The build runs it once to make the template crownb2t.db; libraries are copies of
-- the template, and the program never creates or alters tables.
--
-- Written for SQLite and PostgreSQL alike: double-quoted names, CASE WHEN, COALESCE, substr,
-- || and CAST. The only engine-specific words are @KEY@ (a counter key that is never handed
-- out twice), @BYTES@ (a byte string) and @KEYORDERED@ (the table option that stores a table's
-- rows in one B-tree in the order of their primary key), filled in by the loader.

-- One row per stored game. A game saved again gets a new row and so a new GameID.
CREATE TABLE "Games" (
    "GameID" @KEY@,
    "Event" INTEGER,
    "Site" INTEGER,
    -- Year * 65536 + Month * 256 + Day; 0 = no date, Month or Day 0 = not given.
    "Date" INTEGER,
    "Round/Game" TEXT,
    "Player1" INTEGER,                -- Black, who moves first
    "Player2" INTEGER,                -- White
    "Result" INTEGER,
    "Notes" TEXT,
    -- The record text: optional 13-byte start header, a 2-byte word per entry, trunk count byte.
    "Initial Position/Moves" @BYTES@,
    "Source" INTEGER DEFAULT 0
);

-- The row whose last name is empty is the not-specified player.
CREATE TABLE "Players" (
    "PlayerID" @KEY@,
    "Last Name" TEXT NOT NULL,
    "First Name(s)" TEXT,
    "Country" TEXT,
    "Date of Birth" TEXT,
    "Comments" TEXT,
    "Photo" TEXT
);

-- The row with an empty description is the not-specified event.
CREATE TABLE "Events" (
    "EventID" @KEY@,
    "Event Description" TEXT,
    "Comments" TEXT
);

CREATE TABLE "Sites" (
    "SiteID" @KEY@,
    "Site Description" TEXT
);

-- Result Score: the ResultID of the fundamental result this one counts as (2 Black wins,
-- 3 draw, 4 White wins). Category: 0 fundamental, 1 added by the user or an import.
CREATE TABLE "Results" (
    "ResultID" @KEY@,
    "Result Description" TEXT,
    "Result Score" INTEGER DEFAULT 0,
    "Category" INTEGER DEFAULT 0
);

-- The first row in stored order stands for "no marker" in the annotation dialog.
CREATE TABLE "Markers" (
    "MarkerID" @KEY@,
    "Marker Characters" TEXT,
    "Marker Description" TEXT
);

-- Number is the entry number of the move in the game's move list (trunk and variations
-- numbered together from 1).
CREATE TABLE "Move Comments" (
    "GameID" INTEGER NOT NULL,
    "Number" INTEGER NOT NULL,
    "Comment" TEXT
);

-- Quality holds the Marker Characters of the move's marker, not the marker's key.
CREATE TABLE "Move Qualities" (
    "GameID" INTEGER NOT NULL,
    "Number" INTEGER NOT NULL,
    "Quality" TEXT
);

-- The position index: one row per distinct position (the three codes together). Games holds
-- 4-byte entries, appended in save order and never removed: the GameID as an unsigned 24-bit
-- number, least significant byte first, then the entry number after which the position stands.
--
-- The rows are kept in the order of their codes, in one B-tree: a table beside a unique index
-- on the codes would hold every code twice, and a batch of saves would write pages of both.
-- New positions land all over the code order, so a batch touches most pages of the index
-- whatever its layout; one tree has about a third fewer pages to write, and with 50,000 games
-- the library takes 142 MB instead of 256 MB.
CREATE TABLE "Positions" (
    "Position1to4" INTEGER NOT NULL,
    "Position5to8" INTEGER NOT NULL,
    "Position9to12" INTEGER NOT NULL,
    "Games" @BYTES@,
    PRIMARY KEY ("Position1to4", "Position5to8", "Position9to12")
) @KEYORDERED@;

CREATE UNIQUE INDEX "Move Comments Move" ON "Move Comments" ("GameID", "Number");
CREATE UNIQUE INDEX "Move Qualities Move" ON "Move Qualities" ("GameID", "Number");
-- The marker in-use check looks for its characters among the move qualities.
CREATE INDEX "Move Qualities Quality" ON "Move Qualities" ("Quality");

-- The games filter and the in-use checks of the reference lists select games by these.
CREATE INDEX "Games Player1" ON "Games" ("Player1");
CREATE INDEX "Games Player2" ON "Games" ("Player2");
CREATE INDEX "Games Result" ON "Games" ("Result");
CREATE INDEX "Games Event" ON "Games" ("Event");
CREATE INDEX "Games Site" ON "Games" ("Site");
CREATE INDEX "Games Date" ON "Games" ("Date");

-- Every save and import looks reference rows up by their text.
CREATE INDEX "Players Name" ON "Players" ("Last Name", "First Name(s)");
CREATE INDEX "Events Description" ON "Events" ("Event Description");
CREATE INDEX "Sites Description" ON "Sites" ("Site Description");
CREATE INDEX "Results Description" ON "Results" ("Result Description");
-- Null characters (the no-marker row) may occur more than once; real characters only once.
CREATE UNIQUE INDEX "Markers Characters" ON "Markers" ("Marker Characters");

-- One display line per game: "#", the GameID, a space, then the players, result, written date,
-- event and site, e.g. "#17 Smith,John v Not Specified, 1-0, 12 March 1995, Open, Leeds".
-- Parts that are not given are left out. l1/f1, l2/f2, r, e, s are the sort columns, never Null.
CREATE VIEW "qryGamesList" AS
SELECT
    x."GameID",
    '#' || CAST(x."GameID" AS TEXT) || ' '
        || CASE WHEN x."l1" = '' THEN 'Not Specified' WHEN x."f1" = '' THEN x."l1" ELSE x."l1" || ',' || x."f1" END
        || ' v '
        || CASE WHEN x."l2" = '' THEN 'Not Specified' WHEN x."f2" = '' THEN x."l2" ELSE x."l2" || ',' || x."f2" END
        || CASE WHEN x."r" = '' THEN '' ELSE ', ' || x."r" END
        || CASE WHEN x."WrittenDate" = '' THEN '' ELSE ', ' || x."WrittenDate" END
        || CASE WHEN x."e" = '' THEN '' ELSE ', ' || x."e" END
        || CASE WHEN x."s" = '' THEN '' ELSE ', ' || x."s" END
        AS "Game",
    x."Player1", x."Player2", x."Result", x."Event", x."Site", x."Date",
    x."l1", x."f1", x."l2", x."f2", x."r", x."e", x."s"
FROM (
    SELECT
        g."GameID", g."Player1", g."Player2", g."Result", g."Event", g."Site", g."Date",
        COALESCE(p1."Last Name", '') AS "l1",
        COALESCE(p1."First Name(s)", '') AS "f1",
        COALESCE(p2."Last Name", '') AS "l2",
        COALESCE(p2."First Name(s)", '') AS "f2",
        COALESCE(r."Result Description", '') AS "r",
        COALESCE(e."Event Description", '') AS "e",
        COALESCE(s."Site Description", '') AS "s",
        trim(
            CASE WHEN COALESCE(g."Date", 0) % 256 > 0
                 THEN CAST(COALESCE(g."Date", 0) % 256 AS TEXT) || ' ' ELSE '' END
            || CASE COALESCE(g."Date", 0) / 256 % 256
                 WHEN 1 THEN 'January ' WHEN 2 THEN 'February ' WHEN 3 THEN 'March '
                 WHEN 4 THEN 'April ' WHEN 5 THEN 'May ' WHEN 6 THEN 'June '
                 WHEN 7 THEN 'July ' WHEN 8 THEN 'August ' WHEN 9 THEN 'September '
                 WHEN 10 THEN 'October ' WHEN 11 THEN 'November ' WHEN 12 THEN 'December '
                 ELSE '' END
            || CASE WHEN COALESCE(g."Date", 0) / 65536 > 0
                 THEN CAST(COALESCE(g."Date", 0) / 65536 AS TEXT) ELSE '' END
        ) AS "WrittenDate"
    FROM "Games" g
    LEFT JOIN "Players" p1 ON p1."PlayerID" = g."Player1"
    LEFT JOIN "Players" p2 ON p2."PlayerID" = g."Player2"
    LEFT JOIN "Results" r ON r."ResultID" = g."Result"
    LEFT JOIN "Events" e ON e."EventID" = g."Event"
    LEFT JOIN "Sites" s ON s."SiteID" = g."Site"
) x;

-- The reference lists: a display column, the key, and the fields themselves; sorted as people
-- read them, without regard to case.
CREATE VIEW "qryEvents" AS
SELECT
    CASE WHEN COALESCE("Event Description", '') = '' THEN '<Not Specified>' ELSE "Event Description" END AS "Event",
    "EventID", "Event Description", "Comments"
FROM "Events"
ORDER BY lower(COALESCE("Event Description", '')), "Event Description", "EventID";

-- "Marker" starts with the characters in a field of two, so the first two characters of a
-- line, trimmed, give the marker back.
CREATE VIEW "qryMarkers" AS
SELECT
    substr(COALESCE("Marker Characters", '') || '  ', 1, 2) || '  ' || COALESCE("Marker Description", '') AS "Marker",
    "MarkerID", "Marker Characters", "Marker Description"
FROM "Markers"
ORDER BY "MarkerID";

CREATE VIEW "qryPlayers" AS
SELECT
    CASE WHEN "Last Name" = '' THEN '<Not Specified>'
         WHEN COALESCE("First Name(s)", '') = '' THEN "Last Name"
         ELSE "Last Name" || ',' || "First Name(s)" END AS "Player",
    "PlayerID", "Last Name", "First Name(s)", "Country", "Date of Birth", "Comments", "Photo"
FROM "Players"
ORDER BY lower("Last Name"), lower(COALESCE("First Name(s)", '')), "Last Name", "First Name(s)", "PlayerID";

CREATE VIEW "qryResults" AS
SELECT
    CASE WHEN COALESCE("Result Description", '') = '' THEN '<Not Specified>' ELSE "Result Description" END AS "Result",
    "ResultID", "Result Description", "Result Score", "Category"
FROM "Results"
ORDER BY "Category", lower(COALESCE("Result Description", '')), "Result Description", "ResultID";

CREATE VIEW "qrySites" AS
SELECT
    CASE WHEN COALESCE("Site Description", '') = '' THEN '<Not Specified>' ELSE "Site Description" END AS "Site",
    "SiteID", "Site Description"
FROM "Sites"
ORDER BY lower(COALESCE("Site Description", '')), "Site Description", "SiteID";

-- The fundamental results, which give every other result its meaning.
CREATE VIEW "qryResultsScore" AS
SELECT "Result Description" AS "Result", "ResultID"
FROM "Results"
WHERE "Category" = 0 AND "Result Score" = "ResultID"
ORDER BY "ResultID";

-- Fixed rows. The keys are assigned in insertion order, starting at 1 in a fresh table.
INSERT INTO "Players" ("Last Name") VALUES ('');
INSERT INTO "Events" ("Event Description") VALUES ('');

INSERT INTO "Results" ("Result Description", "Result Score", "Category") VALUES ('', 0, 0);
INSERT INTO "Results" ("Result Description", "Result Score", "Category") VALUES ('1-0', 2, 0);
INSERT INTO "Results" ("Result Description", "Result Score", "Category") VALUES ('1/2-1/2', 3, 0);
INSERT INTO "Results" ("Result Description", "Result Score", "Category") VALUES ('0-1', 4, 0);

INSERT INTO "Markers" ("Marker Characters", "Marker Description") VALUES (NULL, 'No marker');
INSERT INTO "Markers" ("Marker Characters", "Marker Description") VALUES ('!', 'Good move');
INSERT INTO "Markers" ("Marker Characters", "Marker Description") VALUES ('!!', 'Excellent move');
INSERT INTO "Markers" ("Marker Characters", "Marker Description") VALUES ('?', 'Weak move');
INSERT INTO "Markers" ("Marker Characters", "Marker Description") VALUES ('??', 'Losing move');
INSERT INTO "Markers" ("Marker Characters", "Marker Description") VALUES ('!?', 'Interesting move');
INSERT INTO "Markers" ("Marker Characters", "Marker Description") VALUES ('?!', 'Doubtful move');
