# The report a sysop would write in awk instead of running sesrv: the same
# header and record lines, for logs with CR LF line ends and no Ctrl-Z.
#
# Usage: mawk -v from=mm/dd/yy -v to=mm/dd/yy -v user=NAME -f report.awk ACTIVITY.LOG > REPORT
# Each of from, to and user may be left out: "**/**/**" is an open end, and
# user "*" (the default) selects every caller.
#
# The date window is tested before anything else is cut from the record, the
# name before the texts are put together; the kind is decoded for every record
# in the window, since a damaged kind code repeats the kind of the one before.

function key(date,   k) {
    k = substr(date, 7, 2) substr(date, 1, 2) substr(date, 4, 2)
    return k
}

# hhmm on the 12-hour clock: " 9:05 pm ".
function clock(hhmm,   h, ap) {
    h = substr(hhmm, 1, 2) + 0
    ap = " am "
    if (h > 12) { h -= 12; ap = " pm " }
    if (h == 12) ap = " pm "
    if (h == 0) h = 12
    return sprintf("%2d:%s%s", h, substr(hhmm, 3, 2), ap)
}

function datetext(yymmdd) {
    return substr(yymmdd, 3, 2) "/" substr(yymmdd, 5, 2) "/" substr(yymmdd, 1, 2)
}

BEGIN {
    RS = "\r\n"
    ORS = "\r\n"
    if (from == "") from = "**/**/**"
    if (to == "") to = "**/**/**"
    if (user == "") user = "*"
    user = substr(user, 1, 23)
    lo = key(from); if (lo == "******") lo = "000000"
    hi = key(to);   if (hi == "******") hi = "999999"
    lo = lo ""; hi = hi ""   # compare as text
    every = user == "*"
    print " Fields to Use Search Routine : "
    print " From      : " from
    print " To        : " to
    print " User Name : " user
    print "------------------------------------------"
}

/^[YN]/ {
    first = $0
    if ((getline second) <= 0) second = ""
    k = substr(first, 3, 6)
    if (k < lo || k >= hi) next
    c = substr(first, 18, 1)
    if (c == "-") kind = "V"
    else if (c == "+") kind = "I"
    else if (c == "*") kind = "*"
    name = substr(first, 20, 23)
    if (!every && name != user) next
    speed = substr(first, 15, 2)
    speed = speed == " L" ? "LOC!" : speed "00"
    print datetext(k) "[" clock(substr(first, 10, 4)) "] - " \
          datetext(substr(second, 3, 6)) "[" clock(substr(second, 10, 4)) "] " \
          kind " = " speed " <" (substr(first, 1, 1) == "Y" ? "YES" : "NO ") "> " name
}
