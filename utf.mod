HØJDE := HØJDE * ÅR
