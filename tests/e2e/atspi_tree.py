#!/usr/bin/env python3
"""Prints what assistive technology reads of a running program through AT-SPI.

  atspi_tree.py APPLICATION
      one line per accessible object of the application named APPLICATION,
      "DEPTH<TAB>ROLE<TAB>NAME", the application itself at depth 0; exits 1
      while no such application is registered.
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


def main():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        application = desktop.get_child_at_index(i)
        if application is not None and application.get_name() == sys.argv[1]:
            walk(application, 0)
            return 0
    return 1


if __name__ == "__main__":
    sys.exit(main())
