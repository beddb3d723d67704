Velmoran BBS - all-time top ten
Top ten since
Name
Calls
All callers
Messages written
Time on line
Files downloaded
Files uploaded
Made
