Architecture: amd64
Depends: libtelnet2 (>= 0.21), libc6 (>= 2.35)
Description: random-quote door for bulletin-board systems
 quote-door shows a random quote from a plain-text quote file, word-wrapped
 and in colour, then waits for a key. It runs a quote plug-in written for a
 DOS bulletin-board host, for a person at a terminal or for a caller of a BBS
 door (DOOR32.SYS or DOOR.SYS drop files, telnet sockets). Its sysop tools
 check a quote file line by line, list every quote, and convert fortune
 files.
Maintainer: quote-door maintainers <maintainers@quote-door.example>
Package: quote-door
Priority: optional
Section: misc
Version: 1.0.0
Installed-Size: 609

