"""Writes content JSON the way the hand-written files look: two-space indent, and any value
whose one-line form fits in the line kept on one line."""

import json

WIDTH = 100


def _inline(value):
    return json.dumps(value, ensure_ascii=False)


def _format(value, indent, prefix_len):
    flat = _inline(value)
    if indent + prefix_len + len(flat) <= WIDTH or not isinstance(value, (dict, list)) or not value:
        return flat
    pad = " " * (indent + 2)
    if isinstance(value, dict):
        items = []
        for key, item in value.items():
            head = json.dumps(key) + ": "
            items.append(pad + head + _format(item, indent + 2, len(head) + 1))
        return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"
    items = [pad + _format(item, indent + 2, 1) for item in value]
    return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"


def dumps(value):
    return _format(value, 0, 0) + "\n"


def write(path, value):
    text = dumps(value)
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return False
    except FileNotFoundError:
        pass
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return True
