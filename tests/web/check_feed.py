#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# An Atom feed as feed readers take it: Debian's python3-feedparser must read it without its
# bozo flag, and it must keep the rules of Atom (RFC 4287) that the W3C Feed Validation
# Service checks, here offline: one id, title and updated each for the feed and every entry, an
# author, a link to itself, dates as RFC 3339 with their offset, ids that are URIs and unique,
# each entry's content or alternate link, xhtml content as one XHTML div, only Atom's elements
# and link relations, a language tag that is one.
#   check_feed.py FEED.xml [ENTRIES]
# With ENTRIES, the feed must hold that many entries. Skips (exit code 77) without feedparser.
import re
import sys
import xml.etree.ElementTree as ElementTree

try:
    import feedparser
except ImportError:
    print("SKIP: no feedparser (Debian package python3-feedparser)")
    sys.exit(77)

ATOM = "{http://www.w3.org/2005/Atom}"
XHTML = "{http://www.w3.org/1999/xhtml}"
XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"
ELEMENTS = {"author", "category", "content", "contributor", "entry", "generator", "icon", "id",
            "link", "logo", "published", "rights", "source", "subtitle", "summary", "title",
            "updated", "name", "uri", "email", "feed"}
RELATIONS = {"alternate", "related", "self", "enclosure", "via"}
DATE = re.compile(r"^(\d{4})-(\d\d)-(\d\d)T(\d\d):(\d\d):(\d\d)(\.\d+)?(Z|[+-](\d\d):(\d\d))$")
URI = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:[^\s]+$")
UUID = re.compile(r"^urn:uuid:[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$")
LANGUAGE = re.compile(r"^[A-Za-z]{1,8}(-[A-Za-z0-9]{1,8})*$")

failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message)


def children(element, name):
    return element.findall(ATOM + name)


def one(element, name, where):
    found = children(element, name)
    if len(found) != 1:
        fail("%s has %d atom:%s, not one" % (where, len(found), name))
    return found[0] if found else None


def check_date(element, where):
    if element is None:
        return
    match = DATE.match((element.text or "").strip())
    if not match:
        fail("%s: %r is no RFC 3339 date with its offset" % (where, element.text))
        return
    year, month, day, hour, minute, second = (int(match.group(i)) for i in range(1, 7))
    days = [31, 29 if year % 4 == 0 and (year % 100 != 0 or year % 400 == 0) else 28, 31, 30,
            31, 30, 31, 31, 30, 31, 30, 31]
    if not (1 <= month <= 12 and 1 <= day <= days[month - 1] and hour < 24 and minute < 60
            and second < 61):
        fail("%s: %r is no day and time" % (where, element.text))
    if match.group(9) and (int(match.group(9)) > 23 or int(match.group(10)) > 59):
        fail("%s: %r has no offset of a time zone" % (where, element.text))


def check_id(element, where, seen):
    if element is None:
        return
    text = (element.text or "").strip()
    if not URI.match(text):
        fail("%s: id %r is no URI" % (where, text))
    if text.startswith("urn:uuid:") and not UUID.match(text):
        fail("%s: id %r is no UUID in lower case" % (where, text))
    if text in seen:
        fail("%s: id %r is another's too" % (where, text))
    seen.add(text)


def check_text(element, where):
    if element is None:
        return
    kind = element.get("type", "text")
    if kind not in ("text", "html", "xhtml"):
        fail("%s: type %r is no text construct's" % (where, kind))
    if kind == "xhtml":
        divs = list(element)
        if len(divs) != 1 or divs[0].tag != XHTML + "div":
            fail("%s: xhtml content is not one XHTML div" % where)
        for inner in element.iter():
            if inner.tag in (XHTML + "script", XHTML + "style", XHTML + "iframe"):
                fail("%s: xhtml content holds %s" % (where, inner.tag))
    elif len(list(element)) > 0:
        fail("%s: %s content holds elements" % (where, kind))


def check_links(element, where, needs_self):
    kinds = set()
    for link in children(element, "link"):
        rel = link.get("rel", "alternate")
        if not link.get("href"):
            fail("%s: a link without href" % where)
        if rel not in RELATIONS and not URI.match(rel):
            fail("%s: link relation %r is not Atom's" % (where, rel))
        key = (rel, link.get("type"), link.get("hreflang"))
        if rel == "alternate" and key in kinds:
            fail("%s: two alternate links of one type and language" % where)
        kinds.add(key)
    if needs_self and not any(rel == "self" for rel, _, _ in kinds):
        fail("%s has no link to itself (rel=\"self\")" % where)
    return any(rel == "alternate" for rel, _, _ in kinds)


def check_elements(root):
    for element in root.iter():
        if element.tag.startswith(ATOM) and element.tag[len(ATOM):] not in ELEMENTS:
            fail("atom:%s is no element of Atom" % element.tag[len(ATOM):])


def main():
    path = sys.argv[1]
    expected = int(sys.argv[2]) if len(sys.argv) > 2 else None
    with open(path, "rb") as file:
        data = file.read()
    if not data.startswith(b'<?xml version="1.0" encoding="utf-8"?>'):
        fail("the feed does not say it is XML in UTF-8")
    try:
        data.decode("utf-8")
        root = ElementTree.fromstring(data)
    except (UnicodeDecodeError, ElementTree.ParseError) as error:
        fail("the feed is no well-formed XML in UTF-8: %s" % error)
        return 1
    if root.tag != ATOM + "feed":
        fail("the root is %s, not atom:feed" % root.tag)
        return 1
    lang = root.get(XML_LANG)
    if lang is None or not LANGUAGE.match(lang):
        fail("the feed's xml:lang %r is no language tag" % lang)
    check_elements(root)
    seen = set()
    check_id(one(root, "id", "the feed"), "the feed", seen)
    check_text(one(root, "title", "the feed"), "the feed's title")
    check_date(one(root, "updated", "the feed"), "the feed's updated")
    check_links(root, "the feed", needs_self=True)
    feed_author = children(root, "author")
    for author in feed_author:
        one(author, "name", "the feed's author")
    entries = children(root, "entry")
    for number, entry in enumerate(entries, 1):
        where = "entry %d" % number
        check_id(one(entry, "id", where), where, seen)
        check_text(one(entry, "title", where), where + "'s title")
        check_date(one(entry, "updated", where), where + "'s updated")
        has_alternate = check_links(entry, where, needs_self=False)
        contents = children(entry, "content")
        if len(contents) > 1:
            fail("%s has %d contents" % (where, len(contents)))
        for content in contents:
            check_text(content, where + "'s content")
        if not contents and not has_alternate:
            fail("%s has neither content nor an alternate link" % where)
        if not feed_author and not children(entry, "author"):
            fail("%s has no author, and the feed has none" % where)

    parsed = feedparser.parse(data)
    if parsed.bozo:
        fail("feedparser finds fault: %s" % parsed.bozo_exception)
    if parsed.version != "atom10":
        fail("feedparser takes it for %r, not Atom 1.0" % parsed.version)
    for entry in parsed.entries:
        if not entry.get("updated_parsed") or not entry.get("id") or not entry.get("title"):
            fail("feedparser finds an entry without its date, id or title: %r" % entry.get("id"))
    if expected is not None and len(parsed.entries) != expected:
        fail("%d entries, not %d" % (len(parsed.entries), expected))
    print("%s: %d entries, Atom 1.0, no fault" % (path, len(parsed.entries)) if not failures
          else "%s: %d faults" % (path, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
