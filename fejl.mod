IF x > 0 THEN y := 1
ENDIF
z := SIN x