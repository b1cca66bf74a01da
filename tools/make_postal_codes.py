#!/usr/bin/env python3
"""Builds the shipped "Postal.Codes" database from public data.

Run by hand, never at build time; the result is committed as
resources/data/Postal.Codes.

Sources (each under a licence that allows redistribution):
  * Debian's iso-codes (LGPL-2.1+): countries (ISO 3166-1) and their
    top-level subdivisions (ISO 3166-2), /usr/share/iso-codes/json.
  * Debian's tzdata (public domain): zone.tab, for countries that lie in one
    whole-hour time zone.
  * npm packages, installed into a scratch folder outside the repository:
      zipcodes (BSD)              US ZIP codes with their cities and states
      countries-list (MIT)        country dialing codes
      areacodes (MIT)             US area codes with a city and state
      zipcode-to-timezone (MIT)   the time zone of each US ZIP code

    mkdir -p /tmp/postal-data && cd /tmp/postal-data
    npm install zipcodes countries-list areacodes zipcode-to-timezone
    python3 tools/make_postal_codes.py --node-modules /tmp/postal-data/node_modules \
        --output resources/data/Postal.Codes

The table keeps the shape the program relies on: entry 0 is a placeholder
that is never matched, "USA" is entry 204, and there are at most 217 entries.
"""

import argparse
import collections
import datetime
import json
import os
import re
import struct
import subprocess
import sys
import unicodedata
import zoneinfo

USA_INDEX = 204
MAX_ENTRIES = 217

# Territories left out of the table: uninhabited ones, and those whose mail
# goes through another country's postal service, so that their addresses
# name that country (their ZIP or postal codes belong to it).
LEFT_OUT = {
    # uninhabited or without a civilian population
    "AQ", "BV", "HM", "GS", "TF", "IO", "UM", "PN",
    # United States postal service (their ZIP codes are states of "USA")
    "PR", "GU", "AS", "MP", "VI",
    # French postal service
    "GP", "MQ", "GF", "RE", "YT", "BL", "MF", "PM",
    # Finnish, Norwegian, Dutch postal services
    "AX", "SJ", "BQ",
    # Australian postcodes
    "CX", "CC", "NF",
    # New Zealand postal service
    "TK", "NU",
    # United Kingdom postcodes
    "GG", "JE", "IM", "FK", "SH", "GI",
}

# Shorter names where the ISO name does not fit the 34 characters of a
# country name, and the name records use for the United States.
COUNTRY_NAMES = {
    "US": "USA",
    "CD": "Congo, Democratic Republic of",
}

# State names that do not fit 29 characters.
STATE_NAMES = {
    "US-UM": "U.S. Minor Outlying Islands",
}

# Military "states" of the US postal service; ISO 3166-2 has no entry for them.
US_MILITARY_STATES = {
    "AA": "Armed Forces Americas",
    "AE": "Armed Forces Europe",
    "AP": "Armed Forces Pacific",
}

# zipcode-to-timezone's numbers for the IANA zones (from its index.js).
ZIP_TIME_ZONES = [
    "America/New_York", "America/Chicago", "America/Denver", "America/Los_Angeles",
    "America/Kentucky/Louisville", "America/Indiana/Indianapolis", "America/Detroit",
    "America/Boise", "America/Phoenix", "America/Anchorage", "Pacific/Honolulu",
    "America/Indiana/Knox", "America/Indiana/Winamac", "America/Indiana/Vevay",
    "America/Indiana/Marengo", "America/Indiana/Vincennes", "America/Indiana/Tell_City",
    "America/Indiana/Petersburg", "America/Menominee", "America/Shiprock", "America/Nome",
    "America/Juneau", "America/Kentucky/Monticello", "America/North_Dakota/Center",
    "America/Yakutat",
]

# Letters without a Windows-1252 form and without a decomposition.
TRANSLITERATIONS = str.maketrans({
    "ł": "l", "Ł": "L", "đ": "d", "Đ": "D", "ı": "i", "ħ": "h", "Ħ": "H", "ŧ": "t",
    "ʻ": "'", "ʼ": "'", "‘": "'", "’": "'", "ə": "e", "Ə": "E", "ß": "ss",
})


def to_ansi(text):
    """The text in Windows-1252, letters it lacks reduced to their base letter."""
    text = text.translate(TRANSLITERATIONS)
    out = []
    for ch in text:
        try:
            out.append(ch.encode("cp1252"))
        except UnicodeEncodeError:
            base = "".join(c for c in unicodedata.normalize("NFKD", ch)
                           if not unicodedata.combining(c))
            out.append(base.encode("cp1252", errors="replace"))
    return b"".join(out)


def sort_key(name):
    plain = "".join(c for c in unicodedata.normalize("NFKD", name) if not unicodedata.combining(c))
    return plain.casefold()


def load_js_object(path):
    """The first object literal of a CommonJS data file ("exports.codes = {...};")."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    value, _ = json.JSONDecoder().raw_decode(text, text.index("{"))
    return value


def load_json(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def standard_offset(zone_name):
    """Whole hours of a zone's standard time, None for a zone off the hour."""
    zone = zoneinfo.ZoneInfo(zone_name)
    offsets = [datetime.datetime(2025, month, 15, 12, tzinfo=zone).utcoffset()
               for month in (1, 7)]
    seconds = int(min(offsets).total_seconds())
    return seconds // 3600 if seconds % 3600 == 0 else None


def country_zones(zone_tab):
    """Country code -> the IANA zones zone.tab lists for it."""
    zones = collections.defaultdict(list)
    with open(zone_tab, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            fields = line.split("\t")
            zones[fields[0]].append(fields[2].strip())
    return zones


def whole_country_zone(zone_names):
    offsets = {standard_offset(z) for z in zone_names}
    if len(offsets) == 1 and None not in offsets:
        return [(-1, offsets.pop())]
    return []


def nanp_zones(modules, zips, zone_of_zip, zones_by_country):
    """(area code, hour offset) for each US area code the packages know."""
    area_codes = load_json(os.path.join(modules, "areacodes/lib/data.json"))
    zip_zone = {}
    for code, index in zone_of_zip.items():
        if 0 <= index < len(ZIP_TIME_ZONES):
            zip_zone[code] = ZIP_TIME_ZONES[index]
    by_city = {}
    by_state = collections.defaultdict(collections.Counter)
    for code, entry in zips.items():
        zone = zip_zone.get(code)
        if zone is None:
            continue
        by_city.setdefault((entry["city"].casefold(), entry["state"]), zone)
        by_state[entry["state"]][zone] += 1
    table = []
    for area, entry in sorted(area_codes.items(), key=lambda item: int(item[0])):
        if entry.get("type") != "local" or not entry.get("stateCode"):
            continue
        state = entry["stateCode"]
        zone = by_city.get(((entry.get("city") or "").casefold(), state))
        if zone is None and by_state[state]:
            zone = by_state[state].most_common(1)[0][0]
        if zone is None and zones_by_country.get(state):
            zone = zones_by_country[state][0]  # a territory with its own ISO code
        offset = standard_offset(zone) if zone else None
        if offset is not None:
            table.append((int(area), offset))
    return table


def top_level_states(subdivisions, country):
    states = []
    for entry in subdivisions:
        code = entry["code"]
        if not code.startswith(country + "-") or "parent" in entry:
            continue
        name = STATE_NAMES.get(code, entry["name"])
        states.append((code.split("-", 1)[1], name))
    states.sort(key=lambda s: sort_key(s[1]))
    return states


def fixed(data, size):
    if len(data) >= size:
        data = data[:size - 1]
    return data + b"\0" * (size - len(data))


def write_file(path, countries, date):
    header = bytearray(1000)
    struct.pack_into("<HHH", header, 4, date.year, date.month, date.day)
    struct.pack_into("<HHH", header, 994, date.month, date.day, date.year)
    out = bytearray(header)
    out += struct.pack("<i", len(countries))
    for country in countries:
        out += struct.pack("<hh", len(country["states"]), country["dialing"])
        out += fixed(to_ansi(country["name"]), 35)
        out += struct.pack("<h", len(country["zones"]))
        for area, offset in country["zones"]:
            out += struct.pack("<hh", area, offset)
        for state in country["states"]:
            out += struct.pack("<h", len(state["cities"]))
            out += fixed(to_ansi(state["abbreviation"]), 4)
            out += fixed(to_ansi(state["name"]), 30)
            for code, name in state["cities"]:
                encoded = to_ansi(name)
                out += struct.pack("<II", code, len(encoded)) + encoded
    with open(path, "wb") as f:
        f.write(out)
    return len(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--node-modules", required=True, help="folder holding the npm packages")
    parser.add_argument("--iso-codes", default="/usr/share/iso-codes/json")
    parser.add_argument("--zone-tab", default="/usr/share/zoneinfo/zone.tab")
    parser.add_argument("--date", help="date stamped into the header, YYYY-MM-DD (default today, UTC)")
    parser.add_argument("--output", required=True)
    args = parser.parse_args()

    date = (datetime.date.fromisoformat(args.date) if args.date
            else datetime.datetime.now(datetime.timezone.utc).date())
    modules = args.node_modules
    iso_countries = load_json(os.path.join(args.iso_codes, "iso_3166-1.json"))["3166-1"]
    subdivisions = load_json(os.path.join(args.iso_codes, "iso_3166-2.json"))["3166-2"]
    dialing = load_json(os.path.join(modules, "countries-list/countries.min.json"))
    zips = load_js_object(os.path.join(modules, "zipcodes/lib/codes.js"))
    zone_of_zip = load_json(os.path.join(modules, "zipcode-to-timezone/zipcodes.json"))
    zones_by_country = country_zones(args.zone_tab)

    nanp = nanp_zones(modules, zips, zone_of_zip, zones_by_country)

    countries = []
    for entry in iso_countries:
        code = entry["alpha_2"]
        if code in LEFT_OUT:
            continue
        name = COUNTRY_NAMES.get(code, entry.get("common_name") or entry["name"])
        if len(to_ansi(name)) > 34:
            sys.exit(f"country name too long for its field: {name}")
        phones = dialing.get(code, {}).get("phone") or [0]
        if phones[0] == 1:
            # Dialing code 1 finds the first such entry: each of them carries
            # the whole North American table.
            zones = nanp
        else:
            zones = whole_country_zone(zones_by_country.get(code, []))
        states = [{"abbreviation": abbreviation, "name": state_name, "cities": []}
                  for abbreviation, state_name in top_level_states(subdivisions, code)]
        if not states:
            states = [{"abbreviation": "", "name": "No States", "cities": []}]
        countries.append({"code": code, "name": name, "dialing": phones[0], "zones": zones,
                          "states": states})

    countries.sort(key=lambda c: sort_key(c["name"]))
    countries.insert(0, {"code": "", "name": "", "dialing": 0, "zones": [], "states": []})
    usa = next(i for i, c in enumerate(countries) if c["code"] == "US")
    if usa != USA_INDEX or len(countries) > MAX_ENTRIES:
        sys.exit(f"USA is entry {usa} of {len(countries)}; adjust LEFT_OUT")

    # US states with their ZIP codes in ascending order.
    us = countries[usa]
    states = {s["abbreviation"]: s for s in us["states"]}
    for abbreviation, name in US_MILITARY_STATES.items():
        states[abbreviation] = {"abbreviation": abbreviation, "name": name, "cities": []}
    us["states"] = sorted(states.values(), key=lambda s: sort_key(s["name"]))
    skipped = collections.Counter()
    for code, entry in sorted(zips.items(), key=lambda item: int(item[0])):
        state = states.get(entry["state"])
        if state is None:
            skipped[entry["state"]] += 1
            continue
        state["cities"].append((int(code), entry["city"]))
    for state in us["states"]:
        if len(state["cities"]) > 32767:
            sys.exit(f"too many cities in {state['name']}")

    size = write_file(args.output, countries, date)
    cities = sum(len(s["cities"]) for s in us["states"])
    print(f"{args.output}: {size} bytes, {len(countries)} entries, USA at {usa}, "
          f"{cities} US ZIP codes, {len(nanp)} area codes with zones"
          + (f", left out ZIP codes of {dict(skipped)}" if skipped else ""))


if __name__ == "__main__":
    main()
