#!/usr/bin/env python3
"""Prints what assistive technology reads of a running program through AT-SPI.

  atspi_tree.py APPLICATION
      one line per accessible object of the application named APPLICATION,
      "DEPTH<TAB>ROLE<TAB>NAME", the application itself at depth 0; exits 1
      while no such application is registered.
  atspi_tree.py APPLICATION ROLE NAME
      the description of the first object of that role and name; exits 1
      while there is none.
"""

import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def walk(node, depth):
    print(f"{depth}\t{node.get_role_name()}\t{node.get_name()}")
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            walk(child, depth + 1)


def find(node, role, name):
    if node.get_role_name() == role and node.get_name() == name:
        return node
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        found = find(child, role, name) if child is not None else None
        if found is not None:
            return found
    return None


def main():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        application = desktop.get_child_at_index(i)
        if application is None or application.get_name() != sys.argv[1]:
            continue
        if len(sys.argv) == 4:
            found = find(application, sys.argv[2], sys.argv[3])
            if found is None:
                return 1
            print(found.get_description())
        else:
            walk(application, 0)
        return 0
    return 1


if __name__ == "__main__":
    sys.exit(main())
