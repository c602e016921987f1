"""Validates reports against docs/report.schema.json with Debian's jsonschema.

The schema's own keyword memberOrder says in which order an object's members
stand; json.loads keeps the order of the text, and object_pairs_hook keeps
duplicate keys visible, so both are checked too. Counts are checked against
the lists they count."""
import json
import os

import jsonschema

SCHEMA_PATH = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                           "docs", "report.schema.json")


def _member_order(validator, order, instance, schema):
    if not validator.is_type(instance, "object"):
        return
    positions = [order.index(k) for k in instance if k in order]
    if positions != sorted(positions):
        yield jsonschema.ValidationError("members %r are not in the order %r" % (list(instance), order))


with open(SCHEMA_PATH) as f:
    SCHEMA = json.load(f)
_Validator = jsonschema.validators.extend(jsonschema.Draft7Validator, {"memberOrder": _member_order})
VALIDATOR = _Validator(SCHEMA)


class ReportFault(ValueError):
    """A fault the schema cannot state: a duplicate key, a count off its list."""


def _no_duplicate_keys(pairs):
    keys = [k for k, _ in pairs]
    if len(keys) != len(set(keys)):
        raise ReportFault("duplicate keys %r" % keys)
    return dict(pairs)


def _check_counts(report):
    def counted(obj, list_key, path):
        if obj[list_key] is not None and obj["count"] != len(obj[list_key]):
            raise ReportFault("%s: count %r but %d entries" % (path, obj["count"], len(obj[list_key])))
    media = report.get("media")
    if media:
        counted(media["displayCard"], "info", "displayCard")
        for direction in ("playout", "recording"):
            counted(media["audio"][direction], "list", direction)
    if "process" in report:
        counted(report["process"]["process"], "info", "process")
    net = report.get("net")
    if net:
        card = net["networkCard"]
        counted(card, "list", "networkCard")
        for i, adapter in enumerate(card["list"]):
            if adapter["ID"] != i + 1:
                raise ReportFault("adapter %d has ID %r" % (i, adapter["ID"]))
            counted(adapter["IP"], "list", "IP")
    core = report.get("coreDevice")
    if core and core["disk"]["count"] < len(core["disk"]["info"]):
        raise ReportFault("disk count below the fixed drives listed")


def validate_text(text):
    """Parses the report text and validates it; returns the report. Raises
    jsonschema.ValidationError, ReportFault, or json's own error on text that
    is no JSON."""
    report = json.loads(text, object_pairs_hook=_no_duplicate_keys)
    VALIDATOR.validate(report)
    _check_counts(report)
    return report
